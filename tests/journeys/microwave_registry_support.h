#pragma once
// What the microwave registry's journey needs beside the windows: the person at the screen
// who answers the program's message boxes as they come and types accented letters as a
// keyboard does, the transient status text as it is shown, and the DBF tables read back by
// an independent reader (python3 with its `dbf` module), every value as text with the
// decimals its field stores.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

namespace qaltin::journeys {

// Answers every message box of the program while it lives: the next answer given (a
// button's caption, "Igen", "Nem", "OK"), else the box's own default button. Each box's
// text is kept, in the order shown. Other modal windows are left to the journey.
class person_at_the_screen {
public:
    person_at_the_screen();
    ~person_at_the_screen();
    person_at_the_screen(const person_at_the_screen&) = delete;
    person_at_the_screen& operator=(const person_at_the_screen&) = delete;

    void answer_next(const QString& button) { answers_.append(button); }
    const QStringList& boxes() const { return boxes_; }
    // Whether a box's text held `part`.
    bool saw(const QString& part) const;
    void forget() { boxes_.clear(); }

private:
    void look();
    QTimer timer_;
    QStringList answers_;
    QStringList boxes_;
};

// Types `text` into the widget key by key, accented letters too, as a keyboard does.
void type_into(QWidget* widget, const QString& text);

// The text the transient status window shows now, empty when it is hidden.
QString shown_status();

// A table's records as the reader gives them: field name (lower case) → value as text
// (texts without trailing blanks, numbers with their field's decimals, dates yyyy-mm-dd).
// `code_page` is the code page the file's header must declare (the reader says which it
// took). Empty with a failure of the test when the reader cannot read the file.
struct read_table {
    QString code_page;
    QList<QMap<QString, QString>> records;
};
read_table read_dbf(const QString& path);
bool have_python_dbf();

// Compares a record with what is expected of it: every field named has that text, every
// other field is blank (an empty text, a zero of any decimals, an empty date). Answers the
// differences, one line each, empty when it is as expected.
QStringList record_differences(const QMap<QString, QString>& record, const QMap<QString, QString>& expected);

}  // namespace qaltin::journeys
