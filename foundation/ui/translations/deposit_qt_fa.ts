<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Qt's own texts that Qt's Persian translation (qtbase_fa) leaves in
     English, as the print dialog and its properties show them with a
     CUPS printer. QtTexts looks here first, then in Qt's translation. -->
<TS version="2.1" language="fa_IR" sourcelanguage="en">
<context>
    <name>QPrintSettingsOutput</name>
    <message>
        <source>Pages</source>
        <translation>صفحات</translation>
    </message>
    <message>
        <source>Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.</source>
        <translation>صفحه ها يا بازه ها را با ويرگول از هم جدا كنيد؛ بازه دو شماره است با خط تيره ميان آنها. مثلا 3,5-7,9 صفحه هاي 3، 5، 6، 7 و 9 را چاپ مي كند.</translation>
    </message>
    <message>
        <source>Double Sided Printing</source>
        <translation>چاپ دورو</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>يك رو</translation>
    </message>
    <message>
        <source>Long side binding</source>
        <translation>دورو، صحافي از لبه بلند</translation>
    </message>
    <message>
        <source>Short side binding</source>
        <translation>دورو، صحافي از لبه كوتاه</translation>
    </message>
</context>
<context>
    <name>QPrintPropertiesWidget</name>
    <message>
        <source>Advanced</source>
        <translation>پيشرفته</translation>
    </message>
    <message>
        <source>There are conflicts in some options. Please fix them.</source>
        <translation>برخي از گزينه ها با هم نمي خوانند. لطفا آنها را درست كنيد.</translation>
    </message>
</context>
<context>
    <name>QPPDOptionsModel</name>
    <message>
        <source>Name</source>
        <translation>نام</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>مقدار</translation>
    </message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>پوشه</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>درايو</translation>
    </message>
</context>
</TS>
