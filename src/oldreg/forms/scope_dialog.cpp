/*
 * Builds the delete question on the stack, runs it modally and turns the checked option into the
 * answer. Options are numbered from 1 in the order of the scopes, which leaves 0 free to mean that
 * nothing is to be deleted.
 */
#include "oldreg/forms/scope_dialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qaltin::oldreg {

int scope_confirm_del(QWidget* parent, const scope_dialog_options& o)
{
    // These flags leave a title bar without a close button, so the user answers with a button or
    // the Escape key.
    QDialog d(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    d.setObjectName(QString::fromLatin1(o.object_name));
    d.setWindowTitle(QStringLiteral("Törlési szándék megerősítése"));
    auto* text = new QPlainTextEdit(o.text, &d);
    text->setObjectName(QStringLiteral("edt_szoveg"));
    text->setReadOnly(true);
    if (!o.scroll_bars) {
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QFont mono = text->font();
    mono.setFamily(QStringLiteral("Monospace"));
    // The hint makes Qt look for another typewriter font where the named family is missing, so
    // columns in the text still line up.
    mono.setStyleHint(QFont::TypeWriter);
    text->setFont(mono);
    text->setMinimumSize(520, o.text_height);
    auto* group = new QButtonGroup(&d);
    auto* options = new QVBoxLayout;
    for (int i = 0; i < o.scopes.size(); ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(o.scopes[i]), &d);
        r->setObjectName(QStringLiteral("opt_%1").arg(i + 1));
        group->addButton(r, i + 1);
        options->addWidget(r);
    }
    // The group has no button for a number outside 1 to the count of scopes, so `chosen` must lie
    // in that range and the list must not be empty.
    group->button(o.chosen)->setChecked(true);
    auto* del = new QPushButton(QStringLiteral("Törlés"), &d);
    del->setObjectName(QStringLiteral("pb_torles"));
    auto* esc = new QPushButton(QStringLiteral("Esc"), &d);
    esc->setObjectName(QStringLiteral("pb_esc"));
    // With auto-default off on both buttons, Enter presses neither, and a stray Enter cannot
    // confirm the deletion.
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
