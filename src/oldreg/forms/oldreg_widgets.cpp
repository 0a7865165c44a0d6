/*
 * Builds small controls and attaches entry rules to line edits, with functions that turn box text
 * into values and back. The builders hand their widget to the given parent, while the rules hang a
 * validator, an event filter or a connection on the edit itself, so they end with it. The
 * validators let half-typed text through, so the final judgement of a date falls to box_date when
 * the text is read.
 */
#include "oldreg/forms/oldreg_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace qaltin::oldreg {

namespace {

class caption_label : public QLabel {
public:
    caption_label(const QString& text, QWidget* parent, std::function<void()> clicked, bool any_button)
        : QLabel(text, parent), clicked_(std::move(clicked)), any_button_(any_button)
    {
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }

protected:
    // Acts on the press, without waiting for the release.
    void mousePressEvent(QMouseEvent* event) override
    {
        // The right button is the caption's shortcut menu, where it has one.
        if (any_button_ || event->button() == Qt::LeftButton)
            clicked_();
        else
            QLabel::mousePressEvent(event);
    }

private:
    std::function<void()> clicked_;
    bool any_button_;
};

// Selects its box's text on each entry, once the entering click has placed the cursor.
class entry_selector : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The zero timer puts the selection off until control is back in the event loop. With the
        // edit as context, the call is dropped if the box is destroyed first.
        if (event->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

QLabel* pick_caption(const QString& text, QWidget* parent, std::function<void()> clicked, bool any_button)
{
    return new caption_label(text, parent, std::move(clicked), any_button);
}

QComboBox* order_combo(QWidget* parent, const char* name, const QList<const char*>& items, int current, const QString& status,
                       const QString& tip)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const char* item : items)
        combo->addItem(QString::fromUtf8(item));
    // Set before the combo is returned, so a handler the caller connects later is not called for
    // this first choice.
    combo->setCurrentIndex(current);
    combo->setStatusTip(status);
    combo->setToolTip(tip);
    return combo;
}

QCheckBox* online_search_box(QWidget* parent, std::function<void(bool)> toggled)
{
    auto* box = new QCheckBox(QStringLiteral("OnLine keresés"), parent);
    box->setObjectName(QStringLiteral("cb_nyomkov"));
    box->setChecked(true);
    box->setStatusTip(QStringLiteral("Folyamatos kódkeresés engedélyezése"));
    box->setToolTip(QStringLiteral("Azonnali kódkeresés engedélyezése"));
    // Connected after setChecked, so `toggled` is not called for the initial tick; the caller has
    // to start out with the search on.
    QObject::connect(box, &QCheckBox::toggled, box, std::move(toggled));
    return box;
}

QPushButton* step_button(QWidget* parent, const char* name, const char* caption, const char* tip, const char* status,
                         std::function<void()> clicked)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(tip));
    b->setStatusTip(QString::fromUtf8(status));
    QObject::connect(b, &QPushButton::clicked, b, std::move(clicked));
    return b;
}

void upper_case_box(QLineEdit* edit)
{
    // textEdited comes from the user's typing and not from setText, so the handler does not call
    // itself. setText moves the cursor to the end, hence the saved position: a "b" typed into "AC"
    // gives "AbC" with the cursor at 2, and it stays at 2 in "ABC".
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
        const QString up = t.toUpper();
        if (up != t) {
            const int at = edit->cursorPosition();
            edit->setText(up);
            edit->setCursorPosition(at);
        }
    });
}

void select_on_entry(QLineEdit* edit)
{
    edit->installEventFilter(new entry_selector(edit));
}

void number_box(QLineEdit* edit, int digits, int decimals)
{
    // Blanks count among the integer digits. With 4 and 2, "-123,45" passes, but "1 234" is
    // refused for its five characters.
    const QString pattern = QStringLiteral("^-?[0-9 ]{0,%1}([.,][0-9]{0,%2})?$").arg(digits).arg(decimals);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    edit->setAlignment(Qt::AlignRight);
}

void date_box(QLineEdit* edit)
{
    // Checks the shape alone, so that a date can be typed step by step: "2024", "2024.0" and even
    // "2024.13.01" pass.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,4}(\\.[0-9]{0,2}(\\.[0-9]{0,2}\\.?)?)?$")), edit));
    edit->setPlaceholderText(QStringLiteral("éééé.hh.nn"));
}

double box_number(const QString& text)
{
    QString t = text;
    t.remove(u' ');
    t.replace(u',', u'.');
    return t.trimmed().isEmpty() ? 0.0 : t.toDouble();
}

std::optional<QDate> box_date(const QString& text)
{
    if (text.isEmpty())
        return QDate();
    // "2024.05.01." loses its closing point and is read; "2024.13.01" has no such month and gives
    // nothing.
    const QDate d = QDate::fromString(text.endsWith(u'.') ? text.chopped(1) : text, QStringLiteral("yyyy.MM.dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString box_date_text(const QVariant& value)
{
    return value.toDate().isValid() ? value.toDate().toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

}  // namespace qaltin::oldreg
