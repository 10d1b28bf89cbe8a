/*
 * Tests of the about box: the version and description it reads from a module's version record, and
 * the blank fields for a module without one. They also cover the links it opens through the shell
 * opener and its caption in a loaded language module. Controls are found by their resource id,
 * used as the object name.
 */
#include "analyzer/ui/dialogs/about_dlg.h"

#include "analyzer/common/program_version.h"
#include "analyzer/resources/language_library.h"
#include "platform/mfc/qt/shell_open.h"

#include <QtTest/QTest>

#include <cstdio>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace analyzer {
namespace {

// Finds the label named after the control id. A missing control gives text naming the id, so a
// failed comparison shows which one was absent.
QString Text(const QDialog& dialog, int id)
{
    const auto* label = dialog.findChild<QLabel*>(QString::number(id));
    return label ? label->text() : QStringLiteral("<no control %1>").arg(id);
}

TEST(AboutBox, VersionAndDescriptionFromTheVersionRecord)
{
    const CAboutDlg about(nullptr, TRZ_MODULES_DIR "/trz_versioned_module.so");
    EXPECT_EQ(Text(about, CAboutDlg::IDC_VERSION), "Version 2.00 Build 17");
    EXPECT_EQ(Text(about, CAboutDlg::IDC_DESCRIPTION), "Serial line analyzer");
    EXPECT_EQ(about.windowTitle(), "About TRZ");
    EXPECT_TRUE(Text(about, CAboutDlg::IDC_WEB_PAGE).contains(CAboutDlg::kDownloadPage));
    EXPECT_TRUE(Text(about, CAboutDlg::IDC_SUPPORT_MAIL).contains(CAboutDlg::kSupportAddress));

    // A module without a version record leaves both fields empty instead of failing.
    const CAboutDlg unversioned(nullptr, TRZ_MODULES_DIR "/trz_unversioned_module.so");
    EXPECT_EQ(Text(unversioned, CAboutDlg::IDC_VERSION), "");
    EXPECT_EQ(Text(unversioned, CAboutDlg::IDC_DESCRIPTION), "");
}

TEST(AboutBox, TheShippedProgramsVersion)
{
    const CAboutDlg about(nullptr, TRZ_PROGRAM_DIR "/TRZ");
    EXPECT_EQ(Text(about, CAboutDlg::IDC_VERSION), "Version " TRZ_ANALYZER_VERSION_TEXT);
    // The same record as the workspace file's header ("[TRZ]", "[2.00]").
    char version[32];
    // Builds the expected prefix from the version constants; rfind at position 0 checks that the
    // text starts with it.
    std::snprintf(version, sizeof version, "Version %d.%02d Build ", kProgramVersionMajor, kProgramVersionMinor);
    EXPECT_EQ(Text(about, CAboutDlg::IDC_VERSION).toStdString().rfind(version, 0), 0u);
    EXPECT_EQ(Text(about, CAboutDlg::IDC_VERSION).toStdString().rfind("Version 2.00 Build ", 0), 0u);
    EXPECT_EQ(Text(about, CAboutDlg::IDC_DESCRIPTION).toStdString(), kProgramFileDescription);
    EXPECT_EQ(Text(about, CAboutDlg::IDC_DESCRIPTION), "TRZ");
}

TEST(AboutBox, LinksOpenTheWebPageAndANewMail)
{
    std::vector<QUrl> opened;
    // The fake opener records each URL and reports success, so nothing real is launched; it is
    // reset before the checks.
    platform::mfc::SetShellOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    CAboutDlg about(nullptr, TRZ_MODULES_DIR "/trz_versioned_module.so");
    for (int id : {CAboutDlg::IDC_WEB_PAGE, CAboutDlg::IDC_SUPPORT_MAIL})
        QTest::mouseClick(about.findChild<QLabel*>(QString::number(id)), Qt::LeftButton);
    platform::mfc::SetShellOpener({});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(CAboutDlg::kDownloadPage));
    EXPECT_EQ(opened[1], QUrl(QString("mailto:") + CAboutDlg::kSupportAddress));
}

TEST(AboutBox, CaptionInTheLanguageInUse)
{
    // Switching the resource language changes the caption of dialogs created afterwards.
    LanguageModules modules(TRZ_PROGRAM_DIR);
    ASSERT_EQ(modules.Use("langde.so"), LanguageModules::Result::Ok);
    const CAboutDlg about(nullptr, TRZ_MODULES_DIR "/trz_versioned_module.so");
    EXPECT_EQ(about.windowTitle(), "Info über TRZ");
}

}  // namespace
}  // namespace analyzer
