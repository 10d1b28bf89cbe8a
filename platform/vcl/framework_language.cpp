/*
 * Installs Qt's own translation for a chosen locale, replacing whatever an earlier call installed.
 * For Portuguese it adds a small translator that answers a few file-dialog texts and passes every
 * other text on. Both translators live in function statics, so the next call can remove and delete
 * them.
 */
#include "platform/vcl/framework_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstring>

namespace platform::vcl {

namespace {

// Texts that Qt's Portuguese translation lacks: the file dialogs' type
// column names a folder from a context the translation does not have.
class PortugueseGaps final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        // Entries match on both context and source text with strcmp. Anything not listed goes to
        // QTranslator::translate, which finds nothing in this unloaded translator, so Qt keeps
        // looking in the others.
        static constexpr struct {
            const char* context;
            const char* source;
            const char* text;
        } kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", "Pasta"},
            {"QAbstractFileIconProvider", "File Folder", "Pasta de arquivos"},
            {"QAbstractFileIconProvider", "Drive", "Unidade"},
            {"QAbstractFileIconProvider", "Shortcut", "Atalho"},
            {"QAbstractFileIconProvider", "Unknown", "Desconhecido"},
        };
        if (context != nullptr && sourceText != nullptr)
            for (const auto& texto : kTexts)
                if (std::strcmp(context, texto.context) == 0 && std::strcmp(sourceText, texto.source) == 0)
                    return QString::fromUtf8(texto.text);
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }

    // Nothing is ever loaded into this translator, so isEmpty is answered false for the
    // application to treat it as one that holds texts.
    bool isEmpty() const override { return false; }
};

}  // namespace

bool UseFrameworkLanguage(const QLocale& locale)
{
    // Live as long as the program: the application keeps only pointers.
    static QTranslator* translator = nullptr;
    static QTranslator* gaps = nullptr;
    auto* next = new QTranslator(QCoreApplication::instance());
    // A failed load leaves the previous call's translators in place, and the function reports
    // false.
    if (!next->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete next;
        return false;
    }
    // Each old translator is removed from the application before it is deleted, so the application
    // holds no pointer to freed memory.
    for (QTranslator** old : {&translator, &gaps}) {
        if (*old != nullptr) {
            QCoreApplication::removeTranslator(*old);
            delete *old;
            *old = nullptr;
        }
    }
    translator = next;
    QCoreApplication::installTranslator(translator);
    // The gaps translator is installed after qtbase, and Qt asks the most recently installed
    // translator first, so its texts win over qtbase for the listed entries.
    if (locale.language() == QLocale::Portuguese) {
        gaps = new PortugueseGaps(QCoreApplication::instance());
        QCoreApplication::installTranslator(gaps);
    }
    return true;
}

}  // namespace platform::vcl
