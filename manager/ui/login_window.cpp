/*
 * Runs the login window: a user-type box, a password field, a "Continuar" button, a drawn picture
 * and a status bar whose clock Timer1 refreshes. The constructor builds the widgets and then calls
 * FormCreate, which centres the fixed-size window, resets the try count and starts the clock.
 * Button1Click lets a client straight through. For any other type it passes the password and the
 * codes from Codigos to DecideAcesso. A granted level goes to OpenMainWindow, which hides this
 * window and hands the level to the environment; each refusal makes the next try wait longer, and
 * enough of them end the program.
 */
#include "login_window.h"

#include "message_dialog.h"
#include "program_version.h"
#include "regional_settings.h"

#include "platform/text/date_time_text.h"
#include "platform/vcl/message_box.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <exception>

namespace dvq::ui {

namespace {
// The password shows as "*", whatever the style would draw, in both colours
// of the field.
constexpr const char* kCampoSenhaCinza = "background: silver; lineedit-password-character: 42;";
constexpr const char* kCampoSenhaBranco = "background: white; lineedit-password-character: 42;";
// The picture above the login fields: the program's name on the dark blue of
// the station's forecourt canopy, with a fuel drop beside it.
QPixmap ImagemLogin(QSize size)
{
    // Draws onto a pixmap of the requested size; the constructor asks for 471 by 300, and every
    // coordinate below scales with the height h.
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient from the top edge to the bottom edge fills the whole picture.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x0B, 0x2A, 0x5B));
    sky.setColorAt(1, QColor(0x1C, 0x5F, 0xA8));
    painter.fillRect(picture.rect(), sky);

    const int h = size.height();
    QPainterPath drop;
    // The drop is two cubic curves that go from the tip down to a bottom point 0.52h below it and
    // back up the other side. With h = 300 the tip sits at (75, 72), the bottom at (75, 228), and
    // the sides bulge about 60 px to each side.
    const QPointF tip(h * 0.25, h * 0.24);
    drop.moveTo(tip);
    drop.cubicTo(tip + QPointF(h * 0.20, h * 0.28), tip + QPointF(h * 0.20, h * 0.50), tip + QPointF(0, h * 0.52));
    drop.cubicTo(tip + QPointF(-h * 0.20, h * 0.50), tip + QPointF(-h * 0.20, h * 0.28), tip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF5, 0xB8, 0x00));
    painter.drawPath(drop);

    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setBold(true);
    // The title's pixel size is a ninth of the height, 33 px for h = 300.
    title.setPixelSize(h / 9);
    painter.setFont(title);
    // The text box starts at 0.45h (135 px for h = 300), clear of the drop, and runs to the right
    // edge.
    const QRect text(int(h * 0.45), 0, size.width() - int(h * 0.45), h);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, "DVQManager R7Q");
    return picture;
}

}  // namespace

TForm4::TForm4(LoginEnvironment environment, QWidget* parent)
    : QMainWindow(parent), env_(std::move(environment))
{
    setWindowTitle(QString::fromUtf8("Bem vindo ao DVQManager r7q - Login"));
    auto* central = new QWidget(this);
    ComboBox1 = new QComboBox(central);
    ComboBox1->addItems({"Cliente Tarvolen", QString::fromUtf8("Técnico Tarvolen")});
    // Index 1 is the technician entry. It is set before the currentIndexChanged connection below,
    // so ComboBox1Change does not run here, and the password field starts enabled and white to
    // match.
    ComboBox1->setCurrentIndex(1);
    MaskEdit1 = new QLineEdit(central);
    MaskEdit1->setEchoMode(QLineEdit::Password);
    MaskEdit1->setStyleSheet(kCampoSenhaBranco);
    // The filter lets Enter in the password field and on the button be handled by eventFilter.
    MaskEdit1->installEventFilter(this);
    Button1 = new QPushButton("Continuar", central);
    Button1->installEventFilter(this);
    Label2 = new QLabel(central);
    Image1 = new QLabel(central);
    Image1->setPixmap(ImagemLogin(QSize(471, 300)));
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(Image1, 1);
    layout->addWidget(ComboBox1);
    layout->addWidget(MaskEdit1);
    layout->addWidget(Button1);
    layout->addWidget(Label2);
    setCentralWidget(central);

    panel0_ = new QLabel(this);
    panel1_ = new QLabel(this);
    statusBar()->addWidget(panel0_, 1);
    statusBar()->addWidget(panel1_);

    Timer1 = new platform::vcl::TTimer(this);
    // The clock stays off until FormCreate has filled the status bar once.
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this] { Timer1Timer(); };

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    FormCreate();
}

void TForm4::FormCreate()
{
    try {
        InicializaRegionalSettings();
        // The size is fixed first so that rect() is final when the window is centred on the
        // screen's available area.
        setFixedSize(491, 446);
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        // Each login session starts counting tries at 1; Button1Click turns the count into the
        // wait after a refusal.
        tentativas_ = 1;
        textoVersao_ = TextoVersao(kVersao);
        Label2->setText(QString::fromUtf8("Versão ") + QString::fromStdString(textoVersao_));
        // Called once by hand so the date shows at once, before the timer's first tick.
        Timer1Timer();
        Timer1->SetEnabled(true);
    } catch (const std::exception&) {
        // Any std::exception in the steps above only shows this code; the window stays up in
        // whatever state it reached.
        platform::vcl::MessageDlg("Erro 20101", platform::vcl::MsgDlgType::Error, platform::vcl::mbOK, this);
    }
}

void TForm4::Timer1Timer()
{
    const auto agora = platform::text::LocalDateTime(env_.clock.WallNow());
    panel1_->setText(QString::fromStdString(platform::text::FormatDateTime("dd/MM/yyyy hh:nn", agora)));
}

QString TForm4::StatusPanel1() const
{
    return panel1_->text();
}

void TForm4::ComboBox1Change()
{
    // Any entry whose text starts with 'C' counts as the client. For a client the password is
    // disabled and greyed, and focus moves to the button.
    const bool cliente = ComboBox1->currentIndex() >= 0 && ComboBox1->currentText().startsWith('C');
    if (cliente) {
        MaskEdit1->setEnabled(false);
        MaskEdit1->setStyleSheet(kCampoSenhaCinza);
        Button1->setFocus();
    } else {
        MaskEdit1->setEnabled(true);
        MaskEdit1->setStyleSheet(kCampoSenhaBranco);
        MaskEdit1->setFocus();
    }
}

bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the password field only moves focus to "Continuar" and is consumed, so the field
    // itself never sees it.
    if (watched == MaskEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1->setFocus();
            return true;
        }
    }
    // Enter on the focused "Continuar" presses it, as Space does: the
    // password, Enter, Enter logs in.
    if (watched == Button1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm4::closeEvent(QCloseEvent* event)
{
    // The program keeps running while the login window is only hidden, so
    // closing it must end the program itself.
    QMainWindow::closeEvent(event);
    if (env_.endApplication)
        env_.endApplication();
}

CodigosAcesso TForm4::Codigos() const
{
    // The date code comes from local wall time at the moment of the press, so it tracks the clock
    // and not the time the window opened.
    const auto agora = platform::text::LocalDateTime(env_.clock.WallNow());
    const ManagerSettings& settings = env_.settings;
    return CodigosAcesso{
        CodigoData(agora),
        CodigoVersao(settings.PrefixoCodigoVersao(), textoVersao_),
        [&settings](std::string_view senha) { return settings.SenhaTecnicoConfere(senha); },
    };
}

void TForm4::Button1Click()
{
    if (ComboBox1->currentIndex() < 0) {
        env_.dialog.ShowDialog(QString::fromUtf8("Selecione o tipo de usuário!"), kErro, kBotaoOk);
        return;
    }
    const CodigosAcesso codigos = Codigos();
    const std::string tipo = ComboBox1->currentText().toStdString();
    // The type is tested again on the text, as in ComboBox1Change: a client skips DecideAcesso and
    // the try count entirely.
    if (!tipo.empty() && tipo.front() == 'C') {
        OpenMainWindow(kCliente);
        return;
    }
    const NivelAcesso nivel = DecideAcesso(tipo, MaskEdit1->text().toStdString(), codigos);
    // The count goes up on every technician try, even a successful one. The first refusal sleeps 1
    // s, the second 2 s, and so on; the sixth refusal, tentativa 6 > kTentativasMaximas, ends the
    // program after its message.
    const int tentativa = tentativas_++;
    if (nivel != kNenhum) {
        OpenMainWindow(nivel);
        return;
    }
    // Each wrong password makes the next try wait longer; the user-interface
    // thread waits with it.
    env_.clock.Sleep(std::chrono::seconds(tentativa));
    env_.dialog.ShowDialog(QString::fromUtf8("Senha inválida"), kErro, kBotaoOk);
    if (tentativa > kTentativasMaximas && env_.endApplication)
        env_.endApplication();
}

void TForm4::OpenMainWindow(NivelAcesso nivel)
{
    // The window is hidden, not closed, so closeEvent does not end the program. The clock timer
    // stops with it.
    hide();
    Timer1->SetEnabled(false);
    if (env_.openMainWindow)
        env_.openMainWindow(nivel);
}

}  // namespace dvq::ui
