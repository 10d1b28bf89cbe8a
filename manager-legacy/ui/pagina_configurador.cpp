#include "pagina_configurador.h"

#include "leitura_configuracao.h"
#include "pedido.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/modem.h"

#include "platform/paths/drive_path.h"
#include "platform/text/cp1252_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <filesystem>

namespace dvq::legacy {

namespace {

namespace proto = dvq::protocol;

constexpr int kPaginaModem = 8;
constexpr int kEsperaBicoMs = 1000;
constexpr int kEsperaFinalMs = 2000;
constexpr int kEsperaModemMs = 400;
// The boxes being sent are coloured with the class library's 0x4080FF.
const char* const kCorEnviando = "background-color: #FF8040;";

const QStringList kTiposBomba = {
    "W - Wayne",     "G - Gilbarco",   "A - Aspro Develco", "B - Aspro ABL", "T - Tokheim",  "N - Millenium",
    "M - Minnow",    "L - Galileu",    "K - Compac Knox",   "C - Compac Agira", "D - Daruma", "E - Eletrogas",
    "F - Falha",     "P - Pignone",    "R - Rifran",        "S - Sulzer",    "8 - G-180",    "r - Real Tec"};
const QStringList kCodigosVirgula = {"3A", "3E", "3F", "2A", "2E", "2F", "7A", "BA", "7E", "BE"};
const QStringList kUmAQuatro = {"01", "02", "03", "04"};

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
std::string Primeira(const QString& t) { return t.isEmpty() ? std::string() : S(t.left(1)); }

// An editable box with nothing chosen and nothing typed.
void Esvazia(QComboBox* c)
{
    c->setCurrentIndex(-1);
    c->setEditText({});
}

QComboBox* Combo(const QStringList& itens, const char* nome)
{
    auto* c = new QComboBox;
    c->setEditable(true);
    c->addItems(itens);
    Esvazia(c);
    c->setObjectName(nome);
    return c;
}

void Texto(QComboBox* c, const QString& t) { c->setEditText(t); }

// Every nozzle configuration frame sent is kept, one a line, in
// "c:\config.ini" of the drive folder.
void GravaConfigIni(const std::string& linha)
{
    const auto caminho = platform::paths::MapDrivePath("c:\\config.ini");
    if (!caminho.ok()) {
        QApplication::beep();
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*caminho).parent_path(), ec);
    platform::text::Cp1252FileWriter f;
    if (!f.Open(*caminho, platform::text::Cp1252FileWriter::Mode::Append) || !f.WriteLine(linha) || !f.Close())
        QApplication::beep();
}

}  // namespace

PaginaConfigurador::PaginaConfigurador(LigacaoConfigurador ligacao, const platform::Clock& clock, QWidget* parent)
    : QWidget(parent), ligacao_(std::move(ligacao)), envio_(clock, this)
{
    setObjectName("Configurador");
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral(" Configurações de Canais DVQ-04")));
    pageControl2_ = new QTabWidget;
    pageControl2_->setObjectName("PageControl2");
    for (int canal = 1; canal <= 8; ++canal)
        pageControl2_->addTab(CriaCanal(canal), QStringLiteral("Canal %1").arg(canal));
    pageControl2_->addTab(CriaModem(), QStringLiteral("Modem"));
    pageControl2_->addTab(CriaManual(), QString::fromUtf8("Configuração Manual"));
    l->addWidget(pageControl2_, 1);
}

QWidget* PaginaConfigurador::CriaCanal(int canal)
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    for (int a = 1; a <= 4; ++a) {
        const int n = 4 * (canal - 1) + a;
        auto* box = new QGroupBox(QStringLiteral(" Endereço %1 ").arg(a));
        auto* f = new QFormLayout(box);
        Endereco& e = enderecos_[n - 1];
        e.tb = Combo(kTiposBomba, "");
        e.tb->setObjectName(QStringLiteral("TB%1").arg(n));
        e.cv = Combo(kCodigosVirgula, "");
        e.cv->setObjectName(QStringLiteral("CV%1").arg(n));
        e.nb = Combo(kUmAQuatro, "");
        e.nb->setObjectName(QStringLiteral("NB%1").arg(n));
        e.enviando = new QLabel(QString::fromUtf8("Enviando Configuração"));
        e.enviando->setVisible(false);
        f->addRow(QStringLiteral("Tipo Bomba"), e.tb);
        f->addRow(QString::fromUtf8("Cód Virgula"), e.cv);
        f->addRow(QStringLiteral("Nro. Bicos"), e.nb);
        f->addRow(e.enviando);
        g->addWidget(box, (a - 1) / 2, (a - 1) % 2);
    }
    auto* b = new QPushButton(QString::fromUtf8("Envia Configuração"));
    b->setObjectName(QStringLiteral("Button8.%1").arg(canal));
    connect(b, &QPushButton::clicked, this, [this] { Button8Click(); });
    g->addWidget(b, 2, 1, Qt::AlignRight);
    g->setRowStretch(3, 1);
    return w;
}

QWidget* PaginaConfigurador::CriaModem()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    auto hora = [](const char* nome) {
        auto* t = new QTimeEdit;
        t->setDisplayFormat("HH:mm");
        t->setObjectName(nome);
        return t;
    };
    auto check = [](const char* texto, const char* nome) {
        auto* c = new QCheckBox(QString::fromUtf8(texto));
        c->setObjectName(nome);
        return c;
    };

    auto* gerais = new QGroupBox(QString::fromUtf8(" Configurações gerais "));
    auto* gl = new QFormLayout(gerais);
    horario1_ = hora("Horario1");
    gl->addRow(QStringLiteral("Horário . . :"), horario1_);
    atende_ = check("Atende Chamada", "AtendeChamada");
    discaRequisicao_ = check("Disca mediante requisição", "DiscaRequisicao");
    discaHorario_ = check("Disca no horário programado", "DiscaHorario");
    linhaGvt_ = check("Linha GVT", "LinhaGVT");
    for (QCheckBox* c : {atende_, discaRequisicao_, discaHorario_, linhaGvt_})
        gl->addRow(c);
    g->addWidget(gerais, 0, 0);

    auto* discagem = new QGroupBox(QString::fromUtf8(" Configuração de Discagem "));
    auto* dl = new QFormLayout(discagem);
    pedeLinha_ = check("Necessário discar número para solicitar linha", "CheckBox7");
    edit9_ = new QLineEdit;
    edit9_->setObjectName("Edit9");
    // One typed character; the "00" the modem send puts into an empty box
    // must stay whole, so the limit is a validator (setText passes it by)
    // rather than a maximum length, which would cut it.
    edit9_->setMaxLength(2);
    edit9_->setValidator(new QRegularExpressionValidator(QRegularExpression(".?"), edit9_));
    comboBox8_ = Combo({"2 Segundos", "Sinal de Linha"}, "ComboBox8");
    comboBox9_ = Combo({QString::fromUtf8("00 - Não utilizado"), "14 - Brasil Telecom", QString::fromUtf8("15 - Telefônica"),
                        "21 - Embratel", "23 - Intelig"},
                       "ComboBox9");
    comboBox10_ = Combo({QString::fromUtf8("00 - Não utilizado"), QString::fromUtf8("11 - São Paulo"),
                         QString::fromUtf8("12 - São José dos Campos"), "19 - Campinas", "21 - Rio de Janeiro",
                         QString::fromUtf8("27 - Vitória"), "31 - Belo Horizonte", "41 - Curitiba",
                         QString::fromUtf8("48 - Florianópolis"), "51 - Porto Alegre", QString::fromUtf8("61 - Brasília"),
                         QString::fromUtf8("62 - Goiânia"), "63 - Palmas", QString::fromUtf8("65 - Cuiabá"),
                         "67 - Campo Grande", "68 - Rio Branco", "69 - Porto Velho", "71 - Salvador", "79 - Aracaju",
                         "81 - Recife", QString::fromUtf8("82 - Maceió"), QString::fromUtf8("83 - João Pessoa"),
                         "84 - Natal", "85 - Fortaleza", "86 - Teresina", QString::fromUtf8("91 - Belém"),
                         "92 - Manaus", "95 - Boa Vista", QString::fromUtf8("96 - Macapá"), QString::fromUtf8("98 - São Luís")},
                        "ComboBox10");
    edit10_ = new QLineEdit;
    edit10_->setObjectName("Edit10");
    edit10_->setMaxLength(8);
    dl->addRow(pedeLinha_);
    dl->addRow(QStringLiteral("Número para solicitar linha . : "), edit9_);
    dl->addRow(QString::fromUtf8("Após solicitar linha aguardar :"), comboBox8_);
    dl->addRow(QStringLiteral("Operadora. . :"), comboBox9_);
    dl->addRow(QStringLiteral("Código DDD :"), comboBox10_);
    dl->addRow(QStringLiteral("Telefone . . . :"), edit10_);
    edit9_->setEnabled(false);
    comboBox8_->setEnabled(false);
    connect(pedeLinha_, &QCheckBox::clicked, this, [this] {
        edit9_->setEnabled(pedeLinha_->isChecked());
        comboBox8_->setEnabled(pedeLinha_->isChecked());
    });
    g->addWidget(discagem, 0, 1, 3, 1);

    auto* leitura = new QGroupBox(QString::fromUtf8(" Leitura de encerrantes programada"));
    auto* ll = new QFormLayout(leitura);
    verificarNoHorario_ = check("Verificar no horário ", "CheckBox8");
    horario2_ = hora("Horario2");
    horario2_->setEnabled(false);
    ll->addRow(verificarNoHorario_);
    ll->addRow(QString::fromUtf8("Fazer leitura dos encerrantes no horário :"), horario2_);
    connect(verificarNoHorario_, &QCheckBox::toggled, horario2_, &QWidget::setEnabled);
    g->addWidget(leitura, 1, 0);

    auto* fim = new QGroupBox(QString::fromUtf8("Encerramteno do aceitação de chamadas "));
    auto* fl = new QFormLayout(fim);
    verificarHorario_ = check("Verificar Horário", "CheckBox9");
    horario3_ = hora("Horario3");
    horario3_->setEnabled(false);
    fl->addRow(verificarHorario_);
    fl->addRow(QString::fromUtf8("Não aceitar chamadas a partir do horário :"), horario3_);
    connect(verificarHorario_, &QCheckBox::toggled, horario3_, &QWidget::setEnabled);
    g->addWidget(fim, 2, 0);

    auto* modem = new QGroupBox(QStringLiteral(" Modem DVQ "));
    auto* ml = new QHBoxLayout(modem);
    desabilitado_ = new QRadioButton(QStringLiteral("Desabilitado"));
    desabilitado_->setObjectName("Desabilitado");
    habilitado_ = new QRadioButton(QStringLiteral("Habilitado"));
    habilitado_->setObjectName("Habilitado");
    desabilitado_->setChecked(true);
    ml->addWidget(desabilitado_);
    ml->addWidget(habilitado_);
    g->addWidget(modem, 3, 0);

    auto* b = new QPushButton(QString::fromUtf8("Envia Configuração"));
    b->setObjectName("Button8.Modem");
    connect(b, &QPushButton::clicked, this, [this] { Button8Click(); });
    g->addWidget(b, 3, 1, Qt::AlignRight);
    g->setRowStretch(4, 1);
    return w;
}

QWidget* PaginaConfigurador::CriaManual()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    comboBox12_ = Combo({"01", "02", "03", "04", "05", "06", "07", "08"}, "ComboBox12");
    QStringList tipos = kTiposBomba;
    tipos << "H - Hora/Data";
    comboBox13_ = Combo(tipos, "ComboBox13");
    comboBox14_ = Combo(kCodigosVirgula, "ComboBox14");
    comboBox15_ = Combo(kUmAQuatro, "ComboBox15");
    comboBox16_ = Combo(kUmAQuatro, "ComboBox16");
    g->addWidget(new QLabel(QStringLiteral("Tipo de Bomba")), 0, 1);
    g->addWidget(comboBox13_, 1, 1);
    QComboBox* caixas[] = {comboBox12_, comboBox14_, comboBox15_, comboBox16_};
    const int colunas[] = {0, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
        rotulosManual_[i] = new QLabel;
        g->addWidget(rotulosManual_[i], 0, colunas[i]);
        g->addWidget(caixas[i], 1, colunas[i]);
    }
    RotulosManual();
    connect(comboBox12_, &QComboBox::currentTextChanged, this, [this] {
        RotulosManual();
        for (QCheckBox* c : especiais_)
            c->setChecked(false);
    });
    connect(comboBox13_, &QComboBox::currentTextChanged, this, [this] { RotulosManual(); });

    auto botao = [&](const char* texto, const char* nome, void (PaginaConfigurador::*h)(), int col) {
        auto* b = new QPushButton(QString::fromUtf8(texto));
        b->setObjectName(nome);
        connect(b, &QPushButton::clicked, this, [this, h] { (this->*h)(); });
        g->addWidget(b, 2, col);
        return b;
    };
    botao("Envia Configuração", "Button16", &PaginaConfigurador::Button16Click, 0);
    botao("Limpa texto", "Button17", &PaginaConfigurador::Button17Click, 1);
    botao("Ler Nro. de série", "Button19", &PaginaConfigurador::Button19Click, 2);
    button1_ = botao("Lê Configuração", "Button1", &PaginaConfigurador::Button1Click, 3);
    botao("Limpa Memória", "Button15", &PaginaConfigurador::Button15Click, 4);

    memo3_ = new QPlainTextEdit;
    memo3_->setObjectName("Memo3");
    memo3_->setReadOnly(true);
    memo3_->setMaximumBlockCount(5000);
    g->addWidget(memo3_, 3, 0, 1, 5);

    auto* especiais = new QGroupBox(QString::fromUtf8(" Configurações especiais "));
    auto* el = new QVBoxLayout(especiais);
    const char* textos[] = {"Retornar ponteiro do próximo abastecimento no comando de abastecimento.",
                            "Desabilitar alteração de preço unitário pela automação.",
                            "Desabilitar gravação do preço da bomba na automação."};
    for (int i = 0; i < 3; ++i) {
        especiais_[i] = new QCheckBox(QString::fromUtf8(textos[i]));
        especiais_[i]->setToolTip(QString::fromUtf8(textos[i]));
        especiais_[i]->setObjectName(QStringLiteral("Especial%1").arg(i + 1));
        connect(especiais_[i], &QCheckBox::clicked, this, [this] {
            for (QComboBox* c : {comboBox12_, comboBox13_, comboBox14_, comboBox15_, comboBox16_}) {
                const QSignalBlocker quieto(c);
                Esvazia(c);
            }
            RotulosManual();
        });
        el->addWidget(especiais_[i]);
    }
    g->addWidget(especiais, 4, 0, 1, 5);
    g->setRowStretch(3, 1);
    return w;
}

void PaginaConfigurador::RotulosManual()
{
    const bool hora = comboBox13_->currentText().startsWith('H');
    const QString canal = comboBox12_->currentText();
    QStringList rotulos = {"Canal", QString::fromUtf8("Cód Virgula"), QString::fromUtf8("Endereço"), "Nro. de Bicos"};
    if (hora && canal == "01")
        rotulos = {"Registro", "Config", "Hora", "Minuto"};
    else if (hora && canal == "02")
        rotulos = {"Registro", "Dia", "Mes", "Ano"};
    for (int i = 0; i < 4; ++i)
        rotulosManual_[i]->setText(rotulos[i]);
}

void PaginaConfigurador::Memo3(const std::string& linha) { memo3_->appendPlainText(Q(linha)); }

void PaginaConfigurador::LimpaTextos()
{
    marcaCanal_.fill({});
    for (Endereco& e : enderecos_)
        for (QComboBox* c : {e.tb, e.cv, e.nb})
            Esvazia(c);
}

// The "Modem" page as it is before anything was read: modem off, every box
// clear, the times at 00:00.
void PaginaConfigurador::LimpaModem()
{
    desabilitado_->setChecked(true);
    for (QCheckBox* c : {atende_, discaRequisicao_, discaHorario_, linhaGvt_, pedeLinha_, verificarNoHorario_,
                         verificarHorario_})
        c->setChecked(false);
    for (QTimeEdit* t : {horario1_, horario2_, horario3_})
        t->setTime(QTime(0, 0));
    edit9_->clear();
    edit10_->clear();
    for (QComboBox* c : {comboBox8_, comboBox9_, comboBox10_})
        Esvazia(c);
    edit9_->setEnabled(false);
    comboBox8_->setEnabled(false);
}

void PaginaConfigurador::NovaLeitura()
{
    LimpaTextos();
    LimpaModem();
}

void PaginaConfigurador::Button1Click()
{
    NovaLeitura();
    memo3_->clear();
    ligacao_.limpaBuffers();
    // The answers must reach this page whatever was asked before.
    ligacao_.pedido(kPedidoConfigurador);
    ligacao_.envia(proto::ComandoLeConfiguracao());
}

void PaginaConfigurador::Button17Click() { memo3_->clear(); }

void PaginaConfigurador::NumeroSerie(const std::string& resposta) { Memo3(resposta); }

void PaginaConfigurador::FormatLeConfig(const std::string& resposta)
{
    Memo3(resposta);
    ligacao_.registra("Config :" + resposta);
    const LeituraConfiguracao lida = LeConfiguracao(resposta);
    auto prefixo = [this](const PrefixoLido& p) {
        if (!p.prefixo)
            return;
        edit9_->setText(QString(QChar(*p.prefixo)));
        Texto(comboBox8_, Q(p.espera));
        if (p.espera == "2 Segundos")
            pedeLinha_->setChecked(true);
    };
    if (const auto* bico = std::get_if<ConfigBicoLida>(&lida)) {
        marcaCanal_[bico->canal - 1] = "0" + std::to_string(bico->canal);
        Endereco& e = enderecos_[4 * (bico->canal - 1) + bico->endereco - 1];
        Texto(e.cv, Q(bico->codigoVirgula));
        Texto(e.nb, Q(bico->numeroBicos));
        Texto(e.tb, Q(bico->marca));
    } else if (const auto* reg = std::get_if<RegistroModemLido>(&lida)) {
        const QTime hora = QTime::fromString(Q(reg->horario), "HH:mm");
        if (reg->registro == 1) {
            (reg->ligado ? habilitado_ : desabilitado_)->setChecked(true);
            if (hora.isValid())
                horario1_->setTime(hora);
            const std::pair<unsigned, QCheckBox*> bits[] = {{proto::kModemAtendeChamada, atende_},
                                                            {proto::kModemDiscaRequisicao, discaRequisicao_},
                                                            {proto::kModemDiscaHorario, discaHorario_},
                                                            {proto::kModemLinhaGvt, linhaGvt_}};
            for (const auto& [bit, caixa] : bits)
                if (reg->flags & bit)
                    caixa->setChecked(true);
        } else {
            (reg->registro == 11 ? verificarNoHorario_ : verificarHorario_)->setChecked(reg->ligado);
            if (hora.isValid())
                (reg->registro == 11 ? horario2_ : horario3_)->setTime(hora);
        }
    } else if (const auto* tel = std::get_if<TelefoneLido>(&lida)) {
        edit10_->setText(Q(tel->telefone));
        habilitado_->setChecked(true);
        prefixo(tel->prefixo);
    } else if (const auto* disc = std::get_if<DiscagemLida>(&lida)) {
        edit9_->setEnabled(false);
        comboBox8_->setEnabled(false);
        habilitado_->setChecked(true);
        Texto(comboBox9_, Q(disc->operadora));
        Texto(comboBox10_, Q(disc->ddd));
        if (disc->prefixo.prefixo) {
            edit9_->setEnabled(true);
            comboBox8_->setEnabled(true);
        }
        prefixo(disc->prefixo);
    }
}

void PaginaConfigurador::Button8Click()
{
    button1_->setEnabled(false);
    ligacao_.pedido(kPedidoConfigurador);
    std::vector<SequenciaPassos::Passo> passos;
    for (int canal = 1; canal <= 8; ++canal)
        for (int a = 1; a <= 4; ++a) {
            Endereco* e = &enderecos_[4 * (canal - 1) + a - 1];
            if (e->tb->currentText().isEmpty())
                continue;
            passos.push_back({[this, e, canal, a] {
                                  pageControl2_->setCurrentIndex(canal - 1);
                                  e->enviando->setVisible(true);
                                  for (QComboBox* c : {e->tb, e->cv, e->nb})
                                      c->setStyleSheet(kCorEnviando);
                                  const auto frame = proto::ComandoConfiguraBico(
                                      Primeira(e->tb->currentText()), "0" + std::to_string(canal),
                                      S(e->cv->currentText()), "0" + std::to_string(a), S(e->nb->currentText()));
                                  if (!frame) {
                                      Memo3(std::string(frame.erro));
                                      return;
                                  }
                                  GravaConfigIni(frame.texto);
                                  ligacao_.envia(frame.texto);
                                  ligacao_.registra("Config :" + frame.texto);
                              },
                              kEsperaBicoMs,
                              "canal " + std::to_string(canal) + " endereço " + std::to_string(a)});
            passos.push_back({[e] {
                                  for (QComboBox* c : {e->tb, e->cv, e->nb})
                                      c->setStyleSheet({});
                                  e->enviando->setVisible(false);
                              },
                              0,
                              {}});
        }
    if (habilitado_->isChecked())
        EnviaConfigModem(passos);
    passos.push_back({{}, kEsperaFinalMs, {}});
    passos.push_back({[this] { button1_->setEnabled(true); }, 0, {}});
    envio_.Inicia(std::move(passos));
}

std::optional<QString> PaginaConfigurador::LinhaFechada()
{
    if (!envio_.Ativa())
        return std::nullopt;
    const std::vector<std::string> naoEnviados = envio_.Para();
    for (Endereco& e : enderecos_) {
        for (QComboBox* c : {e.tb, e.cv, e.nb})
            c->setStyleSheet({});
        e.enviando->setVisible(false);
    }
    ColoreModem(false);
    button1_->setEnabled(true);
    if (naoEnviados.empty())
        return std::nullopt;
    std::string lista;
    for (const std::string& nome : naoEnviados)
        lista += (lista.empty() ? "" : ", ") + nome;
    return QString::fromUtf8("Envio da configuração interrompido: porta serial fechada.\nNão enviados: ") +
           QString::fromUtf8(lista);
}

void PaginaConfigurador::ColoreModem(bool enviando)
{
    for (QWidget* w : std::initializer_list<QWidget*>{edit9_, edit10_, comboBox8_, comboBox9_, comboBox10_})
        w->setStyleSheet(enviando ? kCorEnviando : "");
}

void PaginaConfigurador::EnviaConfigModem(std::vector<SequenciaPassos::Passo>& passos)
{
    // The frames go to the terminal trace together at the end.
    auto frames = std::make_shared<std::array<std::string, 5>>();  // 01, telephone, prefix, 11, 21
    auto hh = [](QTimeEdit* t) { return S(t->time().toString("HH")); };
    auto mm = [](QTimeEdit* t) { return S(t->time().toString("mm")); };
    passos.push_back({[=, this] {
                          if (edit9_->text().isEmpty())
                              edit9_->setText("00");
                          if (edit10_->text().isEmpty())
                              edit10_->setText("00");
                          for (QComboBox* c : {comboBox8_, comboBox9_, comboBox10_})
                              if (c->currentText().isEmpty())
                                  c->setEditText("00");
                          pageControl2_->setCurrentIndex(kPaginaModem);
                          ColoreModem(true);
                          const unsigned flags = (atende_->isChecked() ? proto::kModemAtendeChamada : 0) |
                                                 (discaRequisicao_->isChecked() ? proto::kModemDiscaRequisicao : 0) |
                                                 (discaHorario_->isChecked() ? proto::kModemDiscaHorario : 0) |
                                                 (linhaGvt_->isChecked() ? proto::kModemLinhaGvt : 0);
                          (*frames)[0] = proto::ComandoConfiguraModem(flags, hh(horario1_), mm(horario1_)).texto;
                          ligacao_.envia((*frames)[0]);
                      },
                      kEsperaModemMs,
                      "modem (registro 01)"});
    passos.push_back({[=, this] {
                          (*frames)[3] = proto::ComandoHorarioVerificacao(proto::RegistroHorario::Verificacao,
                                                                          verificarNoHorario_->isChecked(),
                                                                          hh(horario2_), mm(horario2_))
                                             .texto;
                          ligacao_.envia((*frames)[3]);
                      },
                      kEsperaModemMs,
                      "registro 11"});
    passos.push_back({[=, this] {
                          (*frames)[4] = proto::ComandoHorarioVerificacao(proto::RegistroHorario::FimAceitacao,
                                                                          verificarHorario_->isChecked(),
                                                                          hh(horario3_), mm(horario3_))
                                             .texto;
                          ligacao_.envia((*frames)[4]);
                      },
                      kEsperaModemMs,
                      "registro 21"});
    passos.push_back({[=, this] {
                          edit10_->setText(Q(proto::TelefoneModem(S(edit10_->text()))));
                          const auto telefone = proto::ComandoTelefone(S(edit10_->text()));
                          if (!telefone) {
                              ligacao_.erro(Q(std::string(telefone.erro)));
                              return;
                          }
                          (*frames)[1] = telefone.texto;
                          ligacao_.envia(telefone.texto);
                      },
                      kEsperaModemMs,
                      "telefone"});
    passos.push_back({[=, this] {
                          const auto espera = comboBox8_->currentText().startsWith('S') ? proto::EsperaLinha::SinalDeLinha
                                                                                         : proto::EsperaLinha::DoisSegundos;
                          const std::string campo = proto::CampoPrefixoDiscagem(
                              pedeLinha_->isChecked(), S(edit9_->text()), espera, S(comboBox9_->currentText()),
                              S(comboBox10_->currentText()));
                          const auto prefixo = proto::ComandoPrefixoDiscagem(campo);
                          if (prefixo) {
                              (*frames)[2] = prefixo.texto;
                              ligacao_.envia(prefixo.texto);
                          } else {
                              Memo3(std::string(prefixo.erro));
                          }
                          for (const std::string& f : *frames)
                              if (!f.empty())
                                  ligacao_.traca(f);
                          ColoreModem(false);
                      },
                      0,
                      "prefixo de discagem"});
}

void PaginaConfigurador::Button16Click()
{
    std::string frame;
    if (!comboBox12_->currentText().isEmpty()) {
        const auto montado = proto::ComandoConfiguraBico(
            Primeira(comboBox13_->currentText()), S(comboBox12_->currentText()), S(comboBox14_->currentText()),
            S(comboBox15_->currentText()), S(comboBox16_->currentText()));
        if (!montado) {
            Memo3(std::string(montado.erro));
            return;
        }
        frame = montado.texto;
    } else {
        unsigned opcoes = 0;
        const unsigned bits[] = {proto::kOpcaoRetornaPonteiro, proto::kOpcaoSemAlterarPreco, proto::kOpcaoSemGravarPreco};
        for (int i = 0; i < 3; ++i)
            if (especiais_[i]->isChecked())
                opcoes |= bits[i];
        frame = proto::ComandoOpcoes(opcoes);
    }
    ligacao_.envia(frame);
    ligacao_.registra("Config :" + frame);
}

void PaginaConfigurador::Button19Click()
{
    if (!ligacao_.portaAberta()) {
        ligacao_.erro(QString::fromUtf8("Antes de enviar um comando é necessário abrir a porta serial."));
        return;
    }
    ligacao_.paraLeitura();
    ligacao_.limpaBuffers();
    const std::string frame = proto::ComandoNumeroSerie();
    ligacao_.envia(frame);
    ligacao_.traca("Comando  : " + frame);
    ligacao_.pedido(kPedidoNumeroSerie);
    ligacao_.retomaLeitura();
}

void PaginaConfigurador::Button15Click()
{
    if (!ligacao_.pergunta(QString::fromUtf8("Confirma limpeza de memória?")))
        return;
    ligacao_.pedido(kPedidoApagaMemoria);
    ligacao_.limpaBuffers();
    ligacao_.envia(proto::ComandoApagaAbastecimentos().texto);
}

}  // namespace dvq::legacy
