/*
 * Reads the manager's settings from the store and checks technician passwords against either the
 * built-in default or a stored PBKDF2-SHA256 record. Load fills the prefix and the raw record, and
 * SenhaTecnicoConfere uses the default only when no record was read at all. ProtegeSenha writes
 * records in the same four-field form that ConfereProtegida parses. Both go through Deriva with
 * the same 32-byte key length, so a record made here always passes the length check when read
 * back.
 */
#include "dvq/access/manager_settings.h"

#include "platform/text/cp1252.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace dvq {

namespace {

// The technician password the program has always had, in force until the
// settings hold another.
constexpr std::string_view kSenhaTecnicoPadrao = "qd,5172364415";
// Each stored key must decode to this many bytes, and Deriva asks PBKDF2 for exactly this length.
constexpr int kTamanhoChave = 32;

QByteArray Deriva(std::string_view senha, const QByteArray& sal, int iteracoes)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                              QByteArray(senha.data(), static_cast<qsizetype>(senha.size())),
                                              sal, iteracoes, kTamanhoChave);
}

// ORs the XOR of every byte pair, so the loop runs the whole length whichever byte differs first;
// only a length mismatch returns early.
bool IguaisEmTempoConstante(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diferenca = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diferenca |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diferenca == 0;
}

bool ConfereProtegida(std::string_view senha, const std::string& protegida)
{
    // A valid record splits on '$' into exactly four fields: scheme, iteration count, salt hex and
    // key hex, e.g. "pbkdf2-sha256$100000$<32 hex>$<64 hex>". Any extra '$' gives more fields and
    // the password is refused.
    const QList<QByteArray> partes = QByteArray::fromStdString(protegida).split('$');
    if (partes.size() != 4 || partes[0] != "pbkdf2-sha256")
        return false;
    bool ok = false;
    const int iteracoes = partes[1].toInt(&ok);
    // A count that is not a number, or is zero or negative, refuses the password before any
    // derivation is run.
    if (!ok || iteracoes < 1)
        return false;
    const QByteArray sal = QByteArray::fromHex(partes[2]);
    const QByteArray chave = QByteArray::fromHex(partes[3]);
    if (sal.isEmpty() || chave.size() != kTamanhoChave)
        return false;
    return IguaisEmTempoConstante(Deriva(senha, sal, iteracoes), chave);
}

}  // namespace

ManagerSettings ManagerSettings::Load(platform::settings::Store& store)
{
    ManagerSettings settings;
    auto key = store.Open(platform::settings::Hive::CurrentUser, kChavePrograma);
    // Without the program key, both defaults stand: the built-in prefix and the built-in password.
    if (!key.ok())
        return settings;
    // Any other length would let a shorter code through, or none at all.
    if (auto prefixo = key->QueryString(kValorPrefixoCodigoVersao);
        prefixo.ok() && platform::text::Cp1252Length(*prefixo) == kTamanhoPrefixoCodigoVersao)
        settings.prefixo_ = *prefixo;
    // Any readable value, even an empty or malformed one, replaces the default password;
    // ConfereProtegida then refuses every password against a malformed record.
    if (auto senha = key->QueryString(kValorSenhaTecnico); senha.ok())
        settings.senhaProtegida_ = *senha;
    return settings;
}

bool ManagerSettings::SenhaTecnicoConfere(std::string_view senha) const
{
    if (!senhaProtegida_)
        return senha == kSenhaTecnicoPadrao;
    return ConfereProtegida(senha, *senhaProtegida_);
}

std::string ProtegeSenha(std::string_view senha, int iteracoes)
{
    // Sixteen bytes from the system generator, which hex-encode to 32 characters in the record.
    QByteArray sal(16, '\0');
    for (char& c : sal)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray chave = Deriva(senha, sal, iteracoes);
    return "pbkdf2-sha256$" + std::to_string(iteracoes) + "$" + sal.toHex().toStdString() + "$" +
           chave.toHex().toStdString();
}

}  // namespace dvq
