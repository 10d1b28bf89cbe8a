/*
 * Each command to the controller goes through Pode. Pode asks the page's rules whether that send
 * is allowed and calls the refusal function when it is not. Only then is the call passed on to the
 * link that the rules' link function returns. Base asks for that link on every call, so the
 * wrapper follows the link thread as it starts and ends.
 */
#include "page_link.h"

namespace dvq::ui {

bool PageLink::Pode(Envio envio)
{
    // A missing permite function counts as a refusal, and the refusal is still reported.
    if (regras_.permite && regras_.permite(envio))
        return true;
    if (regras_.recusa)
        regras_.recusa();
    return false;
}

void PageLink::EnviaComando(const std::string& comando, std::uint32_t tempoMs)
{
    if (Pode())
        Base()->EnviaComando(comando, tempoMs);
}

void PageLink::EnviaComandoRelatorio(const std::string& comando, std::uint32_t tempoMs, Relatorio relatorio)
{
    if (Pode())
        Base()->EnviaComandoRelatorio(comando, tempoMs, std::move(relatorio));
}

void PageLink::SetClock(int dia, int mes, int ano, int hora, int minuto)
{
    if (Pode())
        Base()->SetClock(dia, mes, ano, hora, minuto);
}

void PageLink::LeConfiguracoes(dvq::link::TextWindow& saida)
{
    if (Pode())
        Base()->LeConfiguracoes(saida);
}

dvq::link::MemoriaCartoes* PageLink::Cartoes()
{
    // The card memory is asked for only to read or change it.
    return Pode() ? Base()->Cartoes() : nullptr;
}

void PageLink::EnviaConfiguracao(const std::string& tipo, const std::string& canal, const std::string& campo3,
                                 const std::string& campo4, const std::string& campo5)
{
    if (Pode())
        Base()->EnviaConfiguracao(tipo, canal, campo3, campo4, campo5);
}

void PageLink::EnviaSensor(const std::string& comando)
{
    if (Pode())
        Base()->EnviaSensor(comando);
}

void PageLink::StartReadHistorico()
{
    if (Pode())
        Base()->Leituras()->StartReadHistorico();
}

void PageLink::SetEraseMemAb()
{
    // Checked as its own kind of send, so the rules can refuse this erase while the page's other
    // commands pass.
    if (Pode(Envio::ApagaAbastecimentos))
        Base()->Leituras()->SetEraseMemAb();
}

bool PageLink::StartReadEvents(int count)
{
    // A refused read returns false without starting, just as when the reading control declines it.
    return Pode() && Base()->Leituras()->StartReadEvents(count);
}

}  // namespace dvq::ui
