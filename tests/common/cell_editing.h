#pragma once
// A grid cell edited as a user does, for the form tests: its editor opened, a text typed
// over what it shows, and Enter.

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace qaltin::testing {

// Opens the cell's editor and answers the text it opened with ("" when no line editor
// opened); types `typed` over it when given, then leaves it with Enter. The editor hands its
// text to the grid once the event loop runs again, which this waits for.
inline QString edit_cell(QAbstractItemView* view, const QModelIndex& cell, const QString* typed)
{
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    if (!editor)
        return QString();
    const QString opened = editor->text();
    if (typed) {
        editor->selectAll();
        QTest::keyClicks(editor, *typed);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    return opened;
}

}  // namespace qaltin::testing
