/*
 * Reads the controller's pump and identifier configurations into a text window as two link-thread
 * requests. LeConfiguracao and LeConfiguracaoTgx record the window and raise their request. The
 * thread later runs ReadConfig or ReadConfigTgx, which both go through Le: it prints a titled
 * section, streams each reply frame into it and clears the request.
 */
#include "dvq/thread/configuration_reading.h"

#include "dvq/protocol/commands.h"

namespace dvq::link {

LeituraConfiguracao::LeituraConfiguracao(ThreadLan& thread) : thread_(thread)
{
    // A read the controller's going away cut short says so where its lines
    // would have gone.
    const auto interrompida = [this] {
        if (saida_ != nullptr)
            saida_->AdicionaTexto("Leitura interrompida: a comunica\xE7\xE3o com a DVQ caiu.");
    };
    thread_.SetAcao(Pedido::ReadConfig, [this] { ReadConfig(); }, [this, interrompida] {
        // Both are asked together: the second's line says it for both.
        if (!thread_.Pendente(Pedido::ReadConfigTgx))
            interrompida();
    });
    thread_.SetAcao(Pedido::ReadConfigTgx, [this] { ReadConfigTgx(); }, interrompida);
}

void LeituraConfiguracao::LeConfiguracao(TextWindow& saida)
{
    // saida_ is shared by both requests, so the window given last receives both sections.
    saida_ = &saida;
    thread_.Pede(Pedido::ReadConfig);
}

void LeituraConfiguracao::LeConfiguracaoTgx(TextWindow& saida)
{
    saida_ = &saida;
    thread_.Pede(Pedido::ReadConfigTgx);
}

void LeituraConfiguracao::ReadConfig()
{
    Le("Configura\xE7\xF5" "es de bombas", protocol::ComandoLeConfiguracao(), Pedido::ReadConfig);
}

void LeituraConfiguracao::ReadConfigTgx()
{
    Le("Configura\xE7\xF5" "es de identificadores", protocol::ComandoLeConfiguracaoTgx(), Pedido::ReadConfigTgx);
}

void LeituraConfiguracao::Le(const char* titulo, const std::string& comando, Pedido pedido)
{
    if (saida_ != nullptr) {
        TextWindow& saida = *saida_;
        const std::string linha(56, '-');
        saida.AdicionaTexto(linha);
        saida.AdicionaTexto(titulo);
        saida.AdicionaTexto(linha);
        int quadros = 0;
        const auto sink = [&saida, &quadros](const std::string& quadro) {
            ++quadros;
            saida.AdicionaTexto(quadro);
        };
        Link& link = thread_.GetLink();
        // TCP is tried first. With neither link open nothing is sent, quadros stays 0 and the
        // section shows the no-reply line.
        if (link.Tcp().IsConnected())
            link.Tcp().WriteConfigLan(comando, kTempoConfiguracao, sink);
        else if (link.Serial().IsOpen())
            link.Serial().WriteConfigSerial(comando, kTempoConfiguracao, sink);
        // An empty section says why it is empty.
        if (quadros == 0)
            saida.AdicionaTexto("Nenhuma resposta da DVQ.");
    }
    // Cleared even when no window was set, so the request never stays pending.
    thread_.Limpa(pedido);
}

}  // namespace dvq::link
