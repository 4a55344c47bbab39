#pragma once

#include "filterbuilder.h"
#include "listreport.h"
#include "recordset.h"
#include "status.h"

#include <QString>

#include <memory>

class ReportBook;
class Workstation;
struct ReportPages;

// The pattern of the two code-list screens (companies, deposit types): all
// rows of one list, the current row's code and title, and four modes:
// browse, new, edit and search. A subclass supplies the row source and the
// rules of saving. Tests drive this class directly; ListScreen paints it.
class CodeList
{
public:
    // Texts the two lists share.
    static inline const QString kPrint = QStringLiteral("F12 چاپ ");
    static inline const QString kSearch = QStringLiteral("F9 جستجو");
    static inline const QString kEdit = QStringLiteral("F6 ويرايش");
    static inline const QString kNew = QStringLiteral("F5  جديد ");
    static inline const QString kDelete = QStringLiteral("F7 حذف ");
    static inline const QString kExit = QStringLiteral("Esc  خروج ");
    static inline const QString kSelect = QStringLiteral("انتخاب ركورد");
    static inline const QString kFilterPanel = QStringLiteral("فيلتر سازي ");
    static inline const QString kCodeCaption = QStringLiteral("كد");
    static inline const QString kCodeColumn = QStringLiteral("كد ");
    static inline const QString kOrderByCode = QStringLiteral("مرتب سازي براساس - كد");
    static inline const QString kOrderByTitle = QStringLiteral("مرتب سازي براساس - شركت");
    static inline const QString kDeleteQuestion = QStringLiteral("آيا رکورد فعلي حذف شود ؟");
    // Bad input (not in the office's own texts).
    static inline const QString kCodeNotNumber = QStringLiteral("كد «%1» يك عدد صحيح (حداكثر 2147483647) نيست");
    static inline const QString kTitleTooLong = QStringLiteral("عنوان حداكثر %1 حرف مي تواند باشد؛ متن وارد شده %2 حرف است");
    static inline const QString kNotBrowsing = QStringLiteral("ابتدا رکورد در حال ويرايش را ثبت يا لغو كنيد");
    static inline const QString kClosed = QStringLiteral("فهرست باز نيست");
    static inline const QString kGone =
        QStringLiteral("اين رکورد را كاربر ديگري حذف كرده است؛ فهرست دوباره خوانده شد");

    enum class Mode { Browse, New, Edit, Search };

    struct Definition
    {
        ListReport::List list = ListReport::List::Companies; // rows and printed list
        QString title;        // banner and window caption
        QString titleCaption; // over the title box, the title filter box and the grid's title column
        QString codeField;
        QString titleField;
        int titleWidth = 100;
        // Filter pieces; their values come from the filter boxes.
        FilterBuilder::Criterion codeCriterion;
        FilterBuilder::Criterion titleCriterion;
        // Caption of the row count under the grid; empty: no count shown.
        QString countCaption;
    };

    struct SaveResult
    {
        bool saved = false;   // stored (or selected); the list is back in browse mode
        QString notice;       // refusal to show in a plain message box
        QString error;        // failure of the database to show in the error box
        bool progress = false; // show the save-progress box
        bool reshow = false;  // the data boxes must show the list's row again
        bool reread = false;  // the rows were read again: the grid must show them again
    };

    CodeList(Workstation &workstation, Definition definition);
    virtual ~CodeList();
    CodeList(const CodeList &) = delete;
    CodeList &operator=(const CodeList &) = delete;

    const Definition &definition() const { return m_def; }

    // Reads all rows (in base order, the filter boxes' text not applied)
    // and the organisation profile (for the printed list), and enters browse mode.
    Status open();
    void close();
    bool isOpen() const { return m_rows && m_rows->isOpen(); }
    // Valid once opened.
    RecordSet &rows() const { return *m_rows; }
    Mode mode() const { return m_mode; }

    // The current row's code and title as the data boxes show them (the
    // pending row's while editing).
    QString codeText() const;
    QString titleText() const;

    // F5, F6, F9. Refused outside browse mode. F6 on a row another
    // workstation has deleted meanwhile reads the list again (the row
    // leaves it) and is refused with kGone.
    Status beginNew();
    Status beginEdit();
    Status beginSearch();
    // F2: save in new and edit mode, select in search mode.
    SaveResult save(const QString &code, const QString &title);
    // Esc while the save bar shows: drop the pending row, clear the filter, browse.
    void cancel();
    // F7 after the question.
    Status removeCurrent();

    // The filter boxes' texts; in search mode the filter is rebuilt at once.
    // A text the filter cannot use leaves the rows as they were.
    Status setCriteria(const QString &code, const QString &title);
    const QString &codeCriterion() const { return m_codeCriterion; }
    const QString &titleCriterion() const { return m_titleCriterion; }
    QString builtFilter() const;

    Status setOrder(const QString &field);
    // The printed list of the visible rows in their current order.
    Status layoutReport(ReportBook &book, ReportPages *out) const;
    // Reads the profile and the rows again (after printing): the chosen order is gone.
    Status reread();

protected:
    // The new row has been appended; a list may propose values.
    virtual void proposeNew() {}
    virtual void editBegun() {}
    virtual SaveResult saveNew(const QString &code, const QString &title) = 0;
    virtual SaveResult saveEdit(const QString &code, const QString &title) = 0;

    Workstation &workstation() const { return m_ws; }
    void setMode(Mode mode) { m_mode = mode; }
    // Checks shared by both lists: the code is a 32-bit number, the title fits.
    QString badInput(const QString &code, const QString &title) const;
    static SaveResult notice(const QString &text, bool reshow = false);
    // A failed store; a row another user changed meanwhile leaves the list
    // in browse mode on the row as stored now, the message listing what was typed.
    SaveResult failure(const Status &status);
    static SaveResult stored(bool progress);
    // Stores the pending row with its code checked against the database,
    // inside the save's own transaction, once the row is written: when
    // another row of the table holds `code` by then (another workstation
    // may have stored it since this list was read), nothing is stored,
    // *taken is set and the row stays pending. Two workstations saving one
    // new code at once are taken in turn, so only one of them stores it.
    Status postCheckingCode(int code, bool *taken);

private:
    SaveResult select();
    Status browsing() const;
    // Whether the current row (the one being edited) is no longer in the table.
    Status isGone(bool *gone) const;
    // Reads the rows again, the current place kept as near as the list allows.
    Status rereadKeepingPlace();

    Workstation &m_ws;
    Definition m_def;
    std::unique_ptr<RecordSet> m_rows;
    std::unique_ptr<RecordSet> m_profile; // masolin, its first row for the printed list
    Mode m_mode = Mode::Browse;
    QString m_codeCriterion;
    QString m_titleCriterion;
};
