#pragma once

class QAbstractItemView;
class QLineEdit;
class QString;

// Room for an amount on screen. Every amount shows in one format
// (Amount::format: digit groups of three, zero as nothing) and up to 18
// digits; a column or a box that shows amounts is made wide enough for the
// widest of them in the font it has, so that none is cut or elided.
namespace AmountLook {

// The widest amount shown: 18 nines in groups.
QString widest();

// The width a column of `view` needs to show widest() whole in a cell:
// the text, the cell's margins and the grid line.
int columnWidth(const QAbstractItemView &view);

// Gives `box` a minimum width that shows widest() whole (and a maximum
// width no smaller than that).
void fit(QLineEdit &box);

} // namespace AmountLook
