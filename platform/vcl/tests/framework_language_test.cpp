/*
 * Checks that a Brazilian Portuguese locale gives Qt's own file dialog Portuguese button texts,
 * and that a locale with no translation is reported as not found.
 */
#include "platform/vcl/framework_language.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The save dialog a Portuguese program opens speaks Portuguese.
TEST(FrameworkLanguage, AFileDialogOfAPortugueseProgramSpeaksPortuguese)
{
    ASSERT_TRUE(platform::vcl::UseFrameworkLanguage(QLocale(QLocale::Portuguese, QLocale::Brazil)))
        << "Qt's translations are not installed (qt6-translations-l10n in scripts/setup.sh)";
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // The texts are compared without their mnemonic ampersands.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove(QChar('&')), "Cancelar");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text().remove(QChar('&')), "Salvar");
    // A locale for which no translation is found returns false.
    EXPECT_FALSE(platform::vcl::UseFrameworkLanguage(QLocale(QLocale::Zulu)));
}

}  // namespace
