/*
 * Connects the meeting document to the places that show the board: the full-screen window and the
 * network server. Menu actions and document changes end in push(), which stores the meeting in
 * shown_, corrects cursor_ and hands the same pair to the window, the server, the document and the
 * shown() signal. cursor_ is 0 while "now racing" follows the results, otherwise the heat number
 * it was moved to. The server is started, stopped and moved between ports here, and the address
 * window is rebuilt after such changes so that it tells the server's true state.
 */
#include "gui/boardcommands.h"

#include "base/uierror.h"
#include "board/addresscheck.h"
#include "board/boardserver.h"
#include "board/qrcode.h"
#include "engine/day/boardview.h"
#include "gui/commandcontext.h"
#include "gui/boardwindow.h"
#include "gui/errordisplay.h"
#include "gui/manualkeys.h"
#include "gui/meetingdocument.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarvelon {

namespace {

const QString PortKey = QStringLiteral("board/port");

// Draws a QR code as black squares on white. A code of 25 modules at 6 pixels each gives (25 + 2 *
// 4) * 6 = 198 pixels a side. No modules give a null pixmap, which leaves the label empty.
QPixmap qrPixmap(const QString& text, int moduleSize)
{
    const std::vector<std::vector<bool>> modules = qrModules(text.toUtf8());
    if (modules.empty())
        return {};
    const int quiet = 4; // the white border readers need
    const int side = (static_cast<int>(modules.size()) + 2 * quiet) * moduleSize;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    for (std::size_t y = 0; y < modules.size(); ++y) {
        for (std::size_t x = 0; x < modules[y].size(); ++x) {
            if (modules[y][x])
                painter.fillRect((static_cast<int>(x) + quiet) * moduleSize, (static_cast<int>(y) + quiet) * moduleSize,
                                 moduleSize, moduleSize, Qt::black);
        }
    }
    return pixmap;
}

QString addressLine(const QString& url, const NetworkAddress& address)
{
    return QStringLiteral("%1 (%2)").arg(url, address.interfaceName);
}

// What to tell when phones cannot reach the board.
QString unreachableAdvice(quint16 port)
{
    // The single arg() fills every %1, so the port stands both in the cause and in the remedy.
    return QStringLiteral("Телефоны не откроют табло: оно отвечает только на этом компьютере.\n"
                          "Обычные причины: гостевая сеть Wi-Fi, в которой устройства не видят друг друга; "
                          "брандмауэр на этом компьютере закрыл порт %1; компьютер не подключен к сети.\n"
                          "Что сделать: включите на этом компьютере точку доступа и подключите телефоны к ней; "
                          "или подключите компьютер и телефоны к роутеру клуба (не к гостевой сети); "
                          "разрешите порт %1 в брандмауэре; если адрес компьютера известен, "
                          "наберите его на телефоне вручную.")
        .arg(port);
}

// Whether the heats up to `cursor` are still those the cursor was set on: a
// new meeting starts the board afresh.
bool sameRunningOrder(const Meeting& a, const Meeting& b, int cursor)
{
    if (a.peoples != b.peoples || a.cars != b.cars || a.heatCount() != b.heatCount())
        return false;
    // Heats are numbered from 1 and stored from 0, so cursor 4 compares heats 1 to 4, the one now
    // racing included. The cursor may be one past the last heat, hence the min(); cursor 0
    // compares no heats.
    for (int h = 0; h < std::min(cursor, a.heatCount()); ++h) {
        if (a.heats[static_cast<std::size_t>(h)] != b.heats[static_cast<std::size_t>(h)])
            return false;
    }
    return true;
}

} // namespace

// The initialisers run in the order the header declares the members: menu_ must stay ahead of the
// actions, which are made from it. The first three actions enter the menu at once; the two for the
// network are only created here and added below the separator.
BoardCommands::BoardCommands(CommandContext& context, QMenu& menu)
    : QObject(context.window()),
      context_(context),
      document_(context.document()),
      services_(context.services().board),
      server_(std::make_unique<BoardServer>()),
      menu_(new QMenu(QStringLiteral("Та&бло"), &menu)),
      open_(menu_->addAction(QStringLiteral("&Показать табло"))),
      next_(menu_->addAction(QStringLiteral("&Следующий заезд"))),
      previous_(menu_->addAction(QStringLiteral("П&редыдущий заезд"))),
      network_(new QAction(QStringLiteral("Показывать в се&ти"), menu_)),
      address_(new QAction(QStringLiteral("&Адрес в сети..."), menu_))
{
    menu_->setObjectName(QStringLiteral("boardMenu"));
    menu.addMenu(menu_);
    open_->setObjectName(QStringLiteral("showBoard"));
    next_->setObjectName(QStringLiteral("nextHeat"));
    next_->setShortcut(QKeySequence(Qt::Key_F8));
    previous_->setObjectName(QStringLiteral("previousHeat"));
    previous_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    menu_->addSeparator();
    network_->setObjectName(QStringLiteral("boardOnNetwork"));
    network_->setCheckable(true);
    menu_->addAction(network_);
    address_->setObjectName(QStringLiteral("boardAddress"));
    menu_->addAction(address_);
    // The keys work in the main window and on the board alike.
    if (QWidget* window = context_.window()) {
        window->addAction(next_);
        window->addAction(previous_);
    }
    connect(open_, &QAction::triggered, this, [this] { guarded([this] { openBoard(); }); });
    connect(next_, &QAction::triggered, this, [this] { guarded([this] { moveNow(1); }); });
    connect(previous_, &QAction::triggered, this, [this] { guarded([this] { moveNow(-1); }); });
    // triggered() and not toggled(): the setChecked() calls in startServer() and changePort() then
    // do not come back into setOnNetwork().
    connect(network_, &QAction::triggered, this, [this](bool on) { guarded([this, on] { setOnNetwork(on); }); });
    connect(address_, &QAction::triggered, this, [this] { guarded([this] { showAddress(); }); });
    // Results, re-plans and opened files reach the board at once, whichever command made them.
    connect(&document_, &MeetingDocument::changed, this, [this] { guarded([this] { push(false); }); });
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        const bool idle = !context_.isBusy();
        const bool meeting = document_.hasMeeting();
        next_->setEnabled(idle && meeting);
        // With cursor_ at 0 "now racing" stands right after the raced heats, and there is nothing
        // to step back to.
        previous_->setEnabled(idle && meeting && cursor_ > 0);
    });
}

// Defined here, where BoardServer is a complete type; the header only declares it, and unique_ptr
// could not delete it there.
BoardCommands::~BoardCommands() = default;

// Null once the dialog has been closed and deleted.
QDialog* BoardCommands::addressDialog() const
{
    return addressDialog_.data();
}

quint16 BoardCommands::port() const
{
    // A stored value that is no number reads as 0 and, like 70000, falls outside the range, so the
    // default port is used.
    const int stored = context_.settings()->value(PortKey, DefaultPort).toInt();
    return stored >= 1 && stored <= 65535 ? static_cast<quint16>(stored) : DefaultPort;
}

void BoardCommands::setPort(quint16 port)
{
    context_.settings()->setValue(PortKey, port);
}

// Brings every display up to date with the document. Without `force` an unchanged meeting is
// passed over; callers force when the cursor moved or when a window or server has just appeared
// and has shown nothing yet.
void BoardCommands::push(bool force)
{
    // A job on the worker owns the meeting: the board keeps what it shows.
    if (context_.isBusy())
        return;
    // The conditional gives a temporary, which lives as long as the reference bound to it. With no
    // meeting open the board shows an empty one.
    const Meeting& meeting = document_.hasMeeting() ? document_.meeting() : Meeting{};
    // shownAny_ lets the first push through even when the meeting is empty and so equals the
    // initial shown_.
    if (!force && shownAny_ && meeting == shown_)
        return;
    // Must come before shown_ is overwritten, as it compares the new meeting with the old one.
    if (shownAny_ && !sameRunningOrder(meeting, shown_, cursor_))
        cursor_ = 0;
    shown_ = meeting;
    shownAny_ = true;
    if (board_)
        board_->showView(boardViewOf(shown_, cursor_));
    if (server_->isRunning())
        server_->show(shown_, cursor_);
    // The heats before the one now racing count as run: with heat 5 racing that is 4, with no
    // heats 0.
    document_.setHeatsRunOnBoard(shown_.heats.empty() ? 0 : boardNowHeat(shown_, cursor_) - 1);
    emit shown(shown_, cursor_);
}

void BoardCommands::openBoard()
{
    // The window is made at the first opening and used again later. It gets the actions itself
    // because a full-screen board is a window of its own, where the main window's shortcuts would
    // not be heard.
    if (!board_) {
        board_ = new BoardWindow(context_.window());
        board_->addAction(next_);
        board_->addAction(previous_);
        board_->addAction(open_);
        services_.manual->bind(*board_, manualSection::Board);
    }
    // Forced, as a new window has shown nothing although the meeting may not have changed; done
    // before opening, so that the board appears already filled.
    push(true);
    board_->openFullScreen(context_.window());
}

// Moves "now racing" by `by` heats without touching the meeting. With 3 of 10 heats raced and heat
// 4 racing, a step forward sets the cursor to 5; a step back from 5 wants 4, the heat after the
// raced ones, so the cursor returns to 0 and follows the results again.
void BoardCommands::moveNow(int by)
{
    if (context_.isBusy())
        return;
    // Takes up pending changes first, so that the limits below come from the present meeting and
    // an outdated cursor is dropped.
    push(false);
    if (shown_.heats.empty())
        return;
    const int now = boardNowHeat(shown_, cursor_);
    // The upper limit is one past the last heat, which stands for all heats run. std::clamp needs
    // racedHeats to be no more than heatCount().
    const int wanted = std::clamp(now + by, shown_.racedHeats + 1, shown_.heatCount() + 1);
    cursor_ = wanted <= shown_.racedHeats + 1 ? 0 : wanted;
    // Forced: the meeting is the same, only the cursor differs.
    push(true);
}

void BoardCommands::setOnNetwork(bool on)
{
    if (!on) {
        // An open address window is rebuilt, since it still lists addresses that no longer answer;
        // a closed one stays closed.
        server_->stop();
        if (addressDialog_)
            showAddress();
        return;
    }
    try {
        startServer();
    } catch (const UiError&) {
        // The port is chosen where the address would have been shown.
        showAddress();
        throw;
    }
    showAddress();
}

// Starts serving and throws the server's UiError if the port can't be had. The menu's check mark
// is set on both outcomes, because the start may come from the address window and not from the
// menu action.
void BoardCommands::startServer()
{
    // Port 0 asks the system for any free port; the real one is then read from the server.
    const quint16 wanted = services_.anyFreePort ? 0 : port();
    if (std::optional<UiError> failure = server_->start(wanted)) {
        network_->setChecked(false);
        throw *failure;
    }
    network_->setChecked(true);
    // A server just started has no content yet, so the unchanged meeting is sent as well.
    push(true);
}

// Applies the port from the address window. A stopped server is started; a running one is stopped
// and started on the new port. The choice is stored first because startServer() reads the port
// from the settings.
void BoardCommands::changePort(quint16 chosen)
{
    setPort(chosen);
    if (!server_->isRunning()) {
        startServer();
        showAddress();
        return;
    }
    if (chosen == server_->port())
        return;
    // Kept before stop(), to have a port to go back to.
    const quint16 before = server_->port();
    server_->stop();
    if (std::optional<UiError> failure = server_->start(chosen)) {
        // The board stays on the port that worked.
        setPort(before);
        // start() returns an error on failure, so the branch is taken when even the old port can't
        // be had again; the menu then shows the board as off.
        if (server_->start(before))
            network_->setChecked(false);
        // The window is rebuilt before the throw, so the error message appears over the true state
        // and port.
        showAddress();
        throw *failure;
    }
    push(true);
    showAddress();
}

// Builds the address window afresh instead of updating it, so its texts, buttons and address list
// always match whether the server runs.
void BoardCommands::showAddress()
{
    // close() deletes the dialog only later, from the event loop. That matters because the call
    // may come from a click on a button in this very dialog.
    if (addressDialog_)
        addressDialog_->close();
    auto* dialog = new QDialog(context_.window());
    addressDialog_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("boardAddressDialog"));
    dialog->setWindowTitle(QStringLiteral("Табло в сети"));
    services_.manual->bind(*dialog, manualSection::BoardNetwork);
    auto* layout = new QVBoxLayout(dialog);
    const bool on = server_->isRunning();
    auto* intro = new QLabel(on ? QStringLiteral("Откройте на телефоне или в браузере телевизора "
                                                 "(в той же сети, что и этот компьютер):")
                                : QStringLiteral("Табло в сети выключено. Выберите порт и включите его."),
                             dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    if (on)
        addAddresses(*dialog, *layout);
    auto* port = new QSpinBox(dialog);
    port->setObjectName(QStringLiteral("boardPort"));
    port->setRange(1, 65535);
    // A running server's own port may differ from the remembered one when any free port was asked
    // for.
    port->setValue(on ? server_->port() : this->port());
    port->setAccessibleName(QStringLiteral("Порт"));
    auto* portLabel = new QLabel(QStringLiteral("&Порт:"), dialog);
    portLabel->setBuddy(port);
    auto* apply = new QPushButton(on ? QStringLiteral("Сменить по&рт") : QStringLiteral("&Включить"), dialog);
    apply->setObjectName(QStringLiteral("applyBoardPort"));
    // The accessible name is the caption without the mnemonic sign: "Сменить по&рт" becomes
    // "Сменить порт".
    apply->setAccessibleName(apply->text().remove(u'&'));
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(portLabel);
    portRow->addWidget(port);
    portRow->addWidget(apply);
    portRow->addStretch();
    layout->addLayout(portRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    // The spin box is read before changePort() runs, which may close the dialog that owns it.
    connect(apply, &QPushButton::clicked, this,
            [this, port] { guarded([this, port] { changePort(static_cast<quint16>(port->value())); }); });
    // Shown without blocking, so the meeting can go on while the addresses are on screen.
    dialog->show();
}

// Fills the window for a running server. `found`, `urls`, `lines`, the combo box and later the
// check's answers share one order, so an index means the same address in all of them.
void BoardCommands::addAddresses(QDialog& dialog, QVBoxLayout& layout)
{
    std::vector<NetworkAddress> found = likeliestFirst(services_.addresses());
    // With no network address there is still the loopback one, so the lists are never empty and
    // the code below can take the first entry.
    if (found.empty())
        found.push_back({QStringLiteral("127.0.0.1"), QStringLiteral("lo"), InterfaceKind::Loopback});
    const quint16 port = server_->port();
    std::vector<QUrl> urls;
    QStringList lines;
    for (const NetworkAddress& address : found) {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(address.ip);
        url.setPort(port);
        // The closing slash matters: the TV page's address is made by adding "tv" to this text.
        url.setPath(QStringLiteral("/"));
        urls.push_back(url);
        lines.append(addressLine(url.toString(), address));
    }

    auto* links = new QLabel(&dialog);
    links->setObjectName(QStringLiteral("boardAddresses"));
    links->setTextFormat(Qt::PlainText);
    links->setText(lines.join(u'\n'));
    links->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A fixed name would hide the address itself from screen readers: the name carries it.
    links->setAccessibleName(QStringLiteral("Адрес табло: ") + lines.join(QStringLiteral(", ")));
    QFont big = links->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    links->setFont(big);
    layout.addWidget(links);

    // One QR code at a time, for the address chosen: the likeliest at first.
    auto* choice = new QComboBox(&dialog);
    choice->setObjectName(QStringLiteral("boardQrChoice"));
    choice->addItems(lines);
    choice->setAccessibleName(QStringLiteral("Адрес в QR-коде"));
    auto* choiceLabel = new QLabel(QStringLiteral("&QR-код для адреса:"), &dialog);
    choiceLabel->setBuddy(choice);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(choiceLabel);
    choiceRow->addWidget(choice, 1);
    layout.addLayout(choiceRow);
    auto* qr = new QLabel(&dialog);
    qr->setObjectName(QStringLiteral("boardQrCode"));
    qr->setAccessibleName(QStringLiteral("QR-код адреса табло"));
    layout.addWidget(qr, 0, Qt::AlignHCenter);
    auto* holds = new QLabel(&dialog);
    holds->setObjectName(QStringLiteral("boardQrHolds"));
    holds->setTextFormat(Qt::PlainText);
    holds->setAlignment(Qt::AlignHCenter);
    holds->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout.addWidget(holds);
    // The TV board's own page, for a TV's browser in full screen.
    auto* tv = new QLabel(&dialog);
    tv->setObjectName(QStringLiteral("boardTvAddress"));
    tv->setTextFormat(Qt::PlainText);
    tv->setWordWrap(true);
    tv->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout.addWidget(tv);
    // Shows the QR code and both address lines for one entry. The URLs are captured by value, as
    // the lambda outlives this call; the labels belong to the dialog. An index of -1, which a
    // combo box gives for no choice, falls back to the first address.
    const auto showChosen = [urls, qr, holds, tv](int index) {
        const QString url = urls.at(static_cast<std::size_t>(std::max(index, 0))).toString();
        qr->setPixmap(qrPixmap(url, 6));
        qr->setAccessibleDescription(url);
        holds->setText(QStringLiteral("В QR-коде: ") + url);
        holds->setAccessibleName(holds->text());
        tv->setText(QStringLiteral("На телевизоре откройте в браузере на весь экран: ") + url + QStringLiteral("tv"));
        tv->setAccessibleName(tv->text());
    };
    // The combo box chose its first entry before the signal was connected, so the first code has
    // to be drawn by hand.
    showChosen(0);
    // qr is the context object: the connection ends when the label is destroyed.
    connect(choice, &QComboBox::currentIndexChanged, qr, showChosen);

    // Whether a phone could reach each address, asked through the address itself.
    auto* checkButton = new QPushButton(QStringLiteral("Про&верить"), &dialog);
    checkButton->setObjectName(QStringLiteral("checkBoardAddresses"));
    checkButton->setAccessibleName(QStringLiteral("Проверить адреса"));
    auto* verdict = new QLabel(&dialog);
    verdict->setObjectName(QStringLiteral("boardCheckResult"));
    verdict->setTextFormat(Qt::PlainText);
    verdict->setWordWrap(true);
    verdict->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout.addWidget(checkButton, 0, Qt::AlignLeft);
    layout.addWidget(verdict);
    // Wide enough for 50 broad letters, to keep the wrapped advice from becoming a narrow column.
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(QString(50, u'м')));
    // A child of the dialog, so closing the window also ends the check.
    auto* check = new AddressCheck(&dialog);
    connect(checkButton, &QPushButton::clicked, check, [check, checkButton, verdict, urls] {
        // Stays disabled until the answers arrive, so a second check can't start during the first.
        checkButton->setEnabled(false);
        verdict->setText(QStringLiteral("Проверяю…"));
        verdict->setAccessibleName(verdict->text());
        check->start(urls);
    });
    connect(check, &AddressCheck::finished, verdict,
            [found, lines, port, checkButton, verdict](const std::vector<bool>& answered) {
                QStringList said;
                bool phonesReach = false;
                // The answers are matched to the addresses by position, so there must be no more
                // of them than addresses.
                for (std::size_t i = 0; i < answered.size(); ++i) {
                    said.append(lines.at(static_cast<qsizetype>(i)) +
                                (answered[i] ? QStringLiteral(" — отвечает") : QStringLiteral(" — не отвечает")));
                    // An answer on the loopback address proves nothing for phones. If only that
                    // one answers, phonesReach stays false and the advice is added.
                    phonesReach = phonesReach || (answered[i] && found[i].kind != InterfaceKind::Loopback);
                }
                if (!phonesReach)
                    said.append(unreachableAdvice(port));
                verdict->setText(said.join(u'\n'));
                verdict->setAccessibleName(verdict->text());
                checkButton->setEnabled(true);
                // The advice is long: the window grows to show it whole (a top-level
                // layout does not ask a wrapped label its height for the width it has).
                verdict->setMinimumHeight(verdict->heightForWidth(verdict->width()));
                verdict->window()->adjustSize();
            });
}

} // namespace tarvelon
