/*
 * Checks which poll commands MontaListaPolling builds for each page, clear-fuellings box and
 * controller. It runs a table of cases and compares the whole returned list, order included, with
 * the expected one. The constants are the exact command strings, some built with AdicionaCheck and
 * some written as fixed text, so a case fails if a command's framing changes, not only if it is
 * missing or out of place.
 */
#include "dvq/thread/polling_list.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"

#include <gtest/gtest.h>

namespace {

using dvq::link::MontaListaPolling;
using dvq::protocol::AdicionaCheck;
using dvq::protocol::Controlador;
using dvq::protocol::Versao;
using List = std::vector<std::string>;

// Fixed and AdicionaCheck-framed forms of the same letter are kept apart because the expected
// lists tell them apart: type 5 gets Afixed and Vfixed, where type 6 gets Vframed.
const std::string S = "(&S)";
const std::string Stgx = AdicionaCheck("?S");
const std::string Afixed = "(&A)";
const std::string Aframed = AdicionaCheck("&A");
const std::string Aext = AdicionaCheck("&@");
const std::string Vfixed = "(&V)";
const std::string Vframed = AdicionaCheck("&V");
const std::string Vtag = AdicionaCheck("?V");
const std::string Card = "(?A80)";
const std::string F = "(&F)";
const std::string D = "(?D)";
const std::string W = AdicionaCheck("&W");

TEST(PollingList, FollowsPageTypeAndFirmware)
{
    struct Case {
        const char* name;
        int page;
        bool clearFuellings;
        Controlador controller;
        List commands;
    };
    // Firmware decides among the type 6 cases. With the box checked, 3.2 polls Aext where 1.9
    // polls Aframed. On the diagnostics page, W is added at 3.2 but not at 3.1.
    const Case cases[] = {
        {"not identified, fuelling page", 0, false, {0, {}}, {S, Vfixed}},
        {"type 5, fuelling page, box checked", 0, true, {5, Versao::De(3, 2)}, {S, Afixed, Vfixed}},
        {"type 6, firmware 3.2, box checked: six", 0, true, {6, Versao::De(3, 2)},
         {S, Stgx, Aext, Vframed, Vtag, Card}},
        {"type 6, firmware 1.9, box checked", 0, true, {6, Versao::De(1, 9)}, {S, Stgx, Aframed, Vframed, Vtag, Card}},
        {"type 6, box not checked", 0, false, {6, Versao::De(3, 2)}, {S, Stgx, Vframed, Vtag, Card}},
        {"type 7 gets no identifier polls", 0, true, {7, Versao::De(3, 2)}, {S, Afixed, Vfixed}},
        {"terminal, type 6", 1, false, {6, Versao::De(3, 2)}, {S, Stgx, Vtag, Card}},
        {"terminal, type 5", 1, false, {5, Versao::De(3, 2)}, {S}},
        {"diagnostics, type 6, firmware 3.1", 2, false, {6, Versao::De(3, 1)}, {S, Stgx, F, D}},
        {"diagnostics, type 6, firmware 3.2", 2, false, {6, Versao::De(3, 2)}, {S, Stgx, F, D, W}},
        {"diagnostics, type 7, firmware 3.2", 2, false, {7, Versao::De(3, 2)}, {S, F, D}},
        {"cards, type 6", 5, false, {6, Versao::De(2, 0)}, {S, Stgx, Card}},
        {"cards, type 4", 5, false, {4, Versao::De(2, 0)}, {S}},
        {"identifications, type 6", 8, false, {6, Versao::De(2, 0)}, {S, Stgx, Card}},
        {"wireless, type 6, firmware 3.1", 9, false, {6, Versao::De(3, 1)}, {S, Stgx}},
        {"wireless, type 6, firmware 3.A", 9, false, {6, Versao::De(4, 0)}, {S, Stgx, W}},
        {"history page polls the status only", 3, true, {6, Versao::De(3, 2)}, {S, Stgx}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MontaListaPolling(c.page, c.clearFuellings, c.controller), c.commands) << c.name;
}

}  // namespace
