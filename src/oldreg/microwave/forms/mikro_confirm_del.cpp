#include "oldreg/microwave/forms/mikro_confirm_del.h"

#include "oldreg/microwave/mikro_rogzites.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qaltin::oldreg {

int mikro_confirm_del(QWidget* parent, const mikro_karbantarto& window)
{
    QDialog d(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    d.setObjectName(QStringLiteral("mikro_confirm_del"));
    d.setWindowTitle(QStringLiteral("Törlési szándék megerősítése"));
    auto* text = new QPlainTextEdit(mikro_confirm_del_text(window), &d);
    text->setObjectName(QStringLiteral("edt_szoveg"));
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont mono = text->font();
    mono.setFamily(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    text->setFont(mono);
    text->setMinimumSize(520, 170);
    auto* group = new QButtonGroup(&d);
    const char* captions[] = {"A partner összes hálózata, állomása", "A hálózat összes állomása", "Az állomás adatok", "Berendezés adatok",
                              "Antenna adatok"};
    auto* options = new QVBoxLayout;
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(captions[i]), &d);
        r->setObjectName(QStringLiteral("opt_%1").arg(i + 1));
        group->addButton(r, i + 1);
        options->addWidget(r);
    }
    group->button(mikro_scope_station)->setChecked(true);
    auto* del = new QPushButton(QStringLiteral("Törlés"), &d);
    del->setObjectName(QStringLiteral("pb_torles"));
    auto* esc = new QPushButton(QStringLiteral("Esc"), &d);
    esc->setObjectName(QStringLiteral("pb_esc"));
    del->setAutoDefault(false);
    esc->setAutoDefault(false);
    QObject::connect(del, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(esc, &QPushButton::clicked, &d, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(del);
    buttons->addWidget(esc);
    auto* box = new QVBoxLayout(&d);
    box->addWidget(text);
    box->addWidget(new QLabel(QStringLiteral("Tehát törlendő:"), &d));
    box->addLayout(options);
    box->addLayout(buttons);
    return d.exec() == QDialog::Accepted ? group->checkedId() : 0;
}

}  // namespace qaltin::oldreg
