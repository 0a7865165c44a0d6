#include "shell/forms/wizard_startinfo.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qaltin::shell {

wizard_startinfo::wizard_startinfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("w_info_start_qavwizard"));
    setWindowTitle(QStringLiteral("Tájékoztatás, QAV Varázsló indítás"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* info = new QTextBrowser(this);
    info->setObjectName(QStringLiteral("ole_rtf_info"));
    info->setHtml(QStringLiteral(
        "<p><b>QAV Varázsló</b></p>"
        "<p>A postai szolgáltatók (QAV felhasználók) a Varázsló ablakban egy helyen látják, hogy a "
        "postai nyilvántartás egyes adatköreiben hány adat szerepel, és onnan közvetlenül megnyithatják "
        "a hozzájuk tartozó listákat.</p>"
        "<p>A Varázsló később a <i>Postai adatok / Varázsló bekapcsolása</i> menüponttal bármikor "
        "bekapcsolható.</p>"));
    info->setMinimumSize(420, 180);

    auto make_button = [this](const char* name, const QString& text, int answer) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setMinimumHeight(48);
        connect(b, &QPushButton::clicked, this, [this, answer] {
            win_return_ = answer;
            accept();
        });
        return b;
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(make_button("pb_wizard_off",
                                  QStringLiteral("Nem vagyok QAV felhasználó , vagy nem kérem a QAV Varázsló ablak megjelenítését"), -1));
    layout->addWidget(make_button("pb_wizard_on",
                                  QStringLiteral("QAV felhasználó vagyok és kérem a QAV Varázsló ablak megjelenítését"), 1));
}

void wizard_startinfo::reject()
{
    // Only the two buttons close the question.
}

int qav_wizard_startinfo(QWidget* parent)
{
    wizard_startinfo dlg(parent);
    dlg.exec();
    return dlg.win_return();
}

}  // namespace qaltin::shell
