/*
 * Test helpers that drive the program's widgets as a user would and check the tables it writes
 * with a separate program. A polling timer clicks message boxes away from inside their own modal
 * loop, so a test can call code that blocks on a box and look at the recorded texts afterwards.
 * Tables take another path: a Python process dumps one as JSON, the JSON becomes maps of text, and
 * those maps are compared with the expected ones as strings, not as numbers.
 */
#include "microwave_registry_support.h"

#include "common/test_support.h"
#include "platform/ui/widget_interaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace qaltin::journeys {

namespace {

const QString python = QStringLiteral("/usr/bin/python3");

// Every record of the table as JSON: the code page it took and the records, each field's
// value as text with the decimals of its field.
const char dump_script[] = R"(
import dbf, json, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = {'code_page': str(t.codepage.name), 'records': []}
for r in t:
    rec = {}
    for name in t.field_names:
        info = t.field_info(name)
        v = r[name]
        if v is None:
            text = ''
        elif isinstance(v, str):
            text = v.rstrip()
        elif isinstance(v, bool):
            text = 'T' if v else 'F'
        elif isinstance(v, (int, float)):
            text = '%.*f' % (info[2], v)
        elif hasattr(v, 'isoformat'):
            text = v.isoformat()
        else:
            text = str(v).rstrip()
        rec[name.lower()] = text
    out['records'].append(rec)
t.close()
print(json.dumps(out, ensure_ascii=False))
)";

// Takes "", "0", "0." and "-0.000" as blank, but not "0.5", nor the "F" the dump writes for a
// false logical field.
bool blank(const QString& v)
{
    static const QRegularExpression zero(QStringLiteral("^-?0(\\.0*)?$"));
    return v.isEmpty() || zero.match(v).hasMatch();
}

}  // namespace

person_at_the_screen::person_at_the_screen()
{
    // Polling is needed because a modal box blocks its caller; the box's own event loop still
    // delivers these ticks.
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
}

person_at_the_screen::~person_at_the_screen()
{
    timer_.stop();
}

bool person_at_the_screen::saw(const QString& part) const
{
    for (const QString& b : boxes_)
        if (b.contains(part))
            return true;
    return false;
}

void person_at_the_screen::look()
{
    QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // The text is kept before the click, as the click may end the box.
    boxes_.append(box->text());
    QAbstractButton* press = box->defaultButton();
    // An answer is used up by the box it meets even if no button has exactly that caption; the
    // default button is then pressed.
    if (!answers_.isEmpty()) {
        const QString wanted = answers_.takeFirst();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == wanted)
                press = b;
    }
    if (!press && !box->buttons().isEmpty())
        press = box->buttons().constFirst();
    if (press)
        press->click();
}

void type_into(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // ASCII letters and digits get their own key code, so 'a' gives Key_A. Others, such as 'ő'
        // or '/', go as Key_unknown, and the event's text carries the character.
        const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

QString shown_status()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(ui::status_window_name) && w->isVisible())
            if (auto* label = qobject_cast<QLabel*>(w))
                return label->text();
    return QString();
}

bool have_python_dbf()
{
    // The import runs only if the interpreter exists; a missing module makes it exit with a
    // nonzero code.
    return QFileInfo::exists(python) && testing::run_program(python, {QStringLiteral("-c"), QStringLiteral("import dbf")}) == 0;
}

read_table read_dbf(const QString& path)
{
    read_table table;
    QByteArray out;
    const int code = testing::run_program(python, {QStringLiteral("-c"), QString::fromLatin1(dump_script), path}, &out);
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(code, 0) << "python3-dbf cannot read " << path.toStdString() << ": " << out.toStdString();
    if (code != 0)
        return table;
    // The output holds the reader's warnings before the JSON line.
    const QByteArray line = out.mid(out.lastIndexOf("\n{") + 1).trimmed();
    // With nothing printed before the JSON, lastIndexOf gives -1 and the cut above starts at 0,
    // taking the whole output.
    const QJsonObject o = QJsonDocument::fromJson(line.startsWith('{') ? line : out.trimmed()).object();
    table.code_page = o.value(QStringLiteral("code_page")).toString();
    for (const QJsonValue& r : o.value(QStringLiteral("records")).toArray()) {
        QMap<QString, QString> rec;
        const QJsonObject fields = r.toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            rec.insert(it.key(), it.value().toString());
        table.records.append(rec);
    }
    return table;
}

QStringList record_differences(const QMap<QString, QString>& record, const QMap<QString, QString>& expected)
{
    QStringList differences;
    // Texts must match exactly: "38.50" differs from an expected "38.5".
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (!record.contains(it.key()))
            differences << QStringLiteral("%1: no such field (%2 expected)").arg(it.key(), it.value());
        else if (record.value(it.key()) != it.value())
            differences << QStringLiteral("%1: „%2”, „%3” expected").arg(it.key(), record.value(it.key()), it.value());
    // The second pass catches values in fields the caller did not name: "0.00" passes there, "12"
    // is reported.
    for (auto it = record.begin(); it != record.end(); ++it)
        if (!expected.contains(it.key()) && !blank(it.value()))
            differences << QStringLiteral("%1: „%2”, blank expected").arg(it.key(), it.value());
    return differences;
}

}  // namespace qaltin::journeys
