#include "platform/vcl/framework_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform::vcl {

bool UseFrameworkLanguage(const QLocale& locale)
{
    // Lives as long as the program: the application keeps only a pointer.
    static QTranslator* translator = nullptr;
    auto* next = new QTranslator(QCoreApplication::instance());
    if (!next->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete next;
        return false;
    }
    if (translator != nullptr) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    translator = next;
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace platform::vcl
