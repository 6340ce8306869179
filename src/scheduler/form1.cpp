/*
 * Builds the scheduler window's controls. The constructor creates them with the window as their
 * parent, so Qt deletes them along with it, and it hides the two that serve only to hold state.
 * The handlers are defined with empty bodies.
 */
#include "scheduler/form1.h"

// Shell: controls only. The behaviour comes with the scheduler work.
Form1::Form1() {
    setObjectName(QStringLiteral("Form1"));
    Timer1 = new QTimer(this);
    Timer1->setInterval(5000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    Inet1 = new platform::Inet(this);
    Inet2 = new platform::Inet(this);
    // This control is never shown; the tick sets today's date on it and takes the weekday from it.
    numerodia = new QDateEdit(this);
    numerodia->hide();
    oldhora = new QLineEdit(this);
    oldhora->hide();
    List1 = new QListWidget(this);
    List2 = new QListWidget(this);
    // Label7 holds three labels, each created here in turn.
    for (auto& label : Label7) label = new QLabel(this);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    Label8 = new QLabel(this);
    Label9 = new QLabel(this);
    Label10 = new ClickLabel(this);
    Label12 = new QLabel(this);
    // These two labels are created with fixed captions; the others start blank.
    Label13 = new QLabel(QStringLiteral("    RECV"), this);
    Label14 = new QLabel(QStringLiteral("    SIZE"), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar2 = new QProgressBar(this);
    Picture1 = new QLabel(this);
    Check1 = new QCheckBox(this);
    loglabel = new QLabel(QStringLiteral(" APP LOG"), this);
    Check2 = new QCheckBox(this);
    barralabel = new QLabel(QStringLiteral(" SMALL BAR"), this);
    add = new ImageButton(QStringLiteral("Add"), this);
    Image5 = new ImageButton(QStringLiteral("Edit"), this);
    Image6 = new ImageButton(QStringLiteral("Help"), this);
}

// Child controls go with the window through Qt; page_ and schedule_db are released by their
// unique_ptrs.
Form1::~Form1() = default;

// These bodies are empty, so a call here changes no state.
void Form1::Form_Load() {}
void Form1::Check1_Click() {}
void Form1::Check2_Click() {}
void Form1::add_Click() {}
void Form1::Image5_Click() {}
void Form1::Image6_Click() {}
void Form1::Label10_Click() {}
void Form1::Timer1_Timer() {}
void Form1::Timer2_Timer() {}
void Form1::Inet1_StateChanged(int) {}
void Form1::crear_base(const QString&) {}
void Form1::busca_base_datos() {}
