/*
 * Holds the default event names and a per-table copy that can be overridden. NomesEventos returns
 * a compile-time array indexed by event code; TabelaEventos::Inicializa copies it into nomes_,
 * after which Guarda replaces single names and Nome looks them up. Calling Inicializa again
 * discards every name stored through Guarda.
 */
#include "dvq/protocol/event_names.h"

namespace dvq::protocol {

const std::array<std::string_view, kNomesEventos>& NomesEventos()
{
    // The index is the event code, as the trailing numbers show; names keep their trailing spaces
    // when copied.
    static constexpr std::array<std::string_view, kNomesEventos> kNomes{
        "Desconhecido        ",  // 0
        "DVQ Ligou PWRON     ",  // 1
        "DVQ Desligou PWROFF ",  // 2
        "DVQ Inicializou XF  ",  // 3
        "Erro Reg Livre App  ",  // 4
        "Bomba Desconectou   ",  // 5
        "Bomba Status Inval  ",  // 6
        "Desligou Rede AC    ",  // 7
        "Rede AC Baixa 80%   ",  // 8
        "Bateria Baixa 78%   ",  // 9
        "Erro Cksum ConfigB  ",  // 10
        "Erro Cksum ConfigA  ",  // 11
        "Erro Cksum ConfigP  ",  // 12
        "Erro Config Canal   ",  // 13
        "Erro Regist Livre   ",  // 14
        "Inicializou APPcon  ",  // 15
        "Inicializou PTRs    ",  // 16
        "Init Config Bomba   ",  // 17
        "Altr Config Bomba   ",  // 18
        "Rede AC Normalizou  ",  // 19
        "Erro save Pointers  ",  // 20
        "Memo ABST Apagada   ",  // 21
        "Erro WatchDog Time  ",  // 22
        "Erro Trap Address   ",  // 23
        "Erro Trap Stack     ",  // 24
        "Erro Trap Math      ",  // 25
        "Erro Trap DMA_C     ",  // 26
        "Erro Trap XTAL_F    ",  // 27
        "Erro Find Cnf Free  ",  // 28
        "Erro Save PWR_OFF   ",  // 29
        "Erro Init ETHERNET  ",  // 30
        "Bomba Reconectada   ",  // 31
        "Erro Totalizador    ",  // 32
        "Altr ConfigB Bomba  ",  // 33
        "Tensao Bateria OK   ",  // 34
        "Encerrante Gravado  ",  // 35
        "Altr Config RFID    ",  // 36
        "Erro Init Tagorvex  ",  // 37
        "Erro RDIt Tagorvex  ",  // 38
        "Memo RFID Apagada   ",  // 39
        "Erro WR_C Tagorvex  ",  // 40
        "Erro RD_C Tagorvex  ",  // 41
        "Alterado IP Address ",  // 42
        "Error/Warning Pump  ",  // 43
        "Alarme Temperatura  ",  // 44
        "Temperatura Normal  ",  // 45
        "Mem ROM Atualizada  ",  // 46
        "Altr Preço  Bomba   ",  // 47
        "Altr Densidade Bba  ",  // 48
        "Altr Relogio  DVQ   ",  // 49
        "Altr Calendário     ",  // 50
        "Erro Config Identf  ",  // 51
        "Ethernet Desconect  ",  // 52
        "Erro Task Reserve   ",  // 53
        "Erro Save Reserve   ",  // 54
        "Setor F Reiniciado  ",  // 55
        "Falha Hardware PGd  ",  // 56
        "Falha Alarme PGood  ",  // 57
        "Erro inicial Flash  ",  // 58
        "Restaurou  PWR_ON   ",  // 59
        "POWER_OFF  No SAVE  ",  // 60
        "Erro Ld Numero Hex  ",  // 61
        "Atualizado N Serie  ",  // 62
        "Habilita   Tagorvex ",  // 63
        "Inibe  Tagorvex     ",  // 64
        "Habilita Wireless   ",  // 65
        "Desabilit Wireless  ",  // 66
    };
    return kNomes;
}

void TabelaEventos::Inicializa()
{
    // Overwrites every slot, including names set earlier with Guarda.
    for (std::size_t codigo = 0; codigo < kNomesEventos; ++codigo)
        nomes_[codigo] = std::string(NomesEventos()[codigo]);
}

std::optional<std::string> TabelaEventos::Nome(long codigo) const
{
    // Codes outside 0..kNomesEventos-1 and slots holding an empty name both give no name, so
    // storing an empty name hides that code.
    if (codigo < 0 || codigo >= static_cast<long>(kNomesEventos) || nomes_[codigo].empty())
        return std::nullopt;
    return nomes_[codigo];
}

void TabelaEventos::Guarda(long codigo, std::string_view nome)
{
    // Out-of-range codes are dropped with no signal to the caller.
    if (codigo < 0 || codigo >= static_cast<long>(kNomesEventos))
        return;
    nomes_[codigo] = std::string(nome);
}

}  // namespace dvq::protocol
