/*
 * Paints the board and switches what it shows. New views arrive through showView(); a one-shot
 * timer ends a result's turn and a repeating timer turns the standings pages, and both work by
 * changing the mode or the page. page() lays out the texts for that state and keeps them until
 * something they depend on differs, so a repaint costs no new measuring.
 */
#include "gui/boardwindow.h"

#include "gui/boardaccessible.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace tarvelon {

namespace {

QColor colorOf(BoardText::Role role)
{
    switch (role) {
    case BoardText::Role::Title: return QColor(0x9a, 0xa4, 0xb2);
    case BoardText::Role::Heading: return QColor(0x79, 0xc0, 0xff);
    case BoardText::Role::Car: return QColor(0x0d, 0x11, 0x17); // on its badge
    case BoardText::Role::Place: return QColor(0xff, 0xd3, 0x3d);
    case BoardText::Role::Driver: return QColor(0xf0, 0xf3, 0xf6);
    case BoardText::Role::Points: return QColor(0x7e, 0xe7, 0x87);
    case BoardText::Role::Muted: return QColor(0x9a, 0xa4, 0xb2);
    }
    return Qt::white;
}

const QColor Background(0x0d, 0x11, 0x17);

} // namespace

BoardWindow::BoardWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), resultTimer_(new QTimer(this)), pageTimer_(new QTimer(this))
{
    // Screen readers read the painted texts through the board's own interface.
    static const bool readable = (QAccessible::installFactory(boardAccessibleFactory), true);
    // The static's initialiser runs once per process, so a second board does not install the
    // factory again; the comma expression gives it a value to hold.
    Q_UNUSED(readable);
    setObjectName(QStringLiteral("boardWindow"));
    setWindowTitle(QStringLiteral("Табло — Tarvelon"));
    setAccessibleName(QStringLiteral("Табло"));
    // Qt no longer clears the widget before a repaint, so paintEvent() must fill the whole
    // rectangle itself or old texts would stay visible.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    resize(1280, 720);
    resultTimer_->setSingleShot(true);
    resultTimer_->setInterval(10000);
    pageTimer_->setInterval(8000);
    connect(resultTimer_, &QTimer::timeout, this, &BoardWindow::backToNow);
    connect(pageTimer_, &QTimer::timeout, this, &BoardWindow::nextStandingsPage);
    pageTimer_->start();
}

void BoardWindow::setTimings(int resultMs, int pageMs)
{
    // A timer that is already running starts over with its new interval, so the page on show gets
    // the full new time from here.
    resultTimer_->setInterval(resultMs);
    pageTimer_->setInterval(pageMs);
}

void BoardWindow::showView(const BoardView& view)
{
    view_ = view;
    // page() compares this number instead of the view's contents; without the step a new view
    // would be painted with the old texts.
    ++viewVersion_;
    // A result stored (or corrected) since the last view takes the stage; the
    // result already there when the board opens does not.
    if (seenAny_ && view_.last && view_.last != lastSeen_) {
        // Starting the one-shot timer again while it runs restarts it, so a second result arriving
        // after 4 of 10 seconds still gets its full 10.
        mode_ = BoardMode::Result;
        resultTimer_->start();
    } else if (!view_.last || (mode_ == BoardMode::Standings && !boardRotatesStandings(view_))) {
        mode_ = BoardMode::Now;
    }
    // Must follow the comparison above, or no result would ever look new. A view without a result
    // empties it, so the same result coming back later is shown as new.
    lastSeen_ = view_.last;
    seenAny_ = true;
    describeForScreenReaders();
    update();
}

void BoardWindow::backToNow()
{
    mode_ = BoardMode::Now;
    describeForScreenReaders();
    update();
}

void BoardWindow::nextStandingsPage()
{
    if (mode_ == BoardMode::Result)
        return;
    if (boardRotatesStandings(view_)) {
        // The heats, then each page of the standings, then the heats again.
        const int pages = layoutBoard(view_, QSizeF(size()), BoardMode::Standings, 0, font()).standingsPages;
        // With two pages the ticks go Now, page 0, page 1, Now. The page count is taken afresh
        // because a resize can change it; a page now past the end leads back to the heats.
        if (mode_ == BoardMode::Now) {
            mode_ = BoardMode::Standings;
            standingsPage_ = 0;
        } else if (standingsPage_ + 1 < pages) {
            ++standingsPage_;
        } else {
            mode_ = BoardMode::Now;
            standingsPage_ = 0;
        }
        describeForScreenReaders();
        update();
        return;
    }
    if (mode_ == BoardMode::Standings)
        mode_ = BoardMode::Now;
    // Asked after the mode is settled, since page() lays out for the current mode.
    const int pages = page().standingsPages;
    if (pages <= 1) {
        standingsPage_ = 0;
        return;
    }
    // Three pages go 0, 1, 2, 0. The remainder also brings a page back into range when the count
    // has shrunk: from page 4 with two pages left, 5 % 2 gives 1.
    standingsPage_ = (standingsPage_ + 1) % pages;
    describeForScreenReaders();
    update();
}

BoardPage BoardWindow::page() const
{
    // Painting and screen readers ask for it often; the layout measures every text.
    const bool current = laidOut_ && laidOut_->size == size() && laidOut_->font == font() && laidOut_->mode == mode_
                         && laidOut_->standingsPage == standingsPage_ && laidOut_->viewVersion == viewVersion_;
    if (!current)
        laidOut_ = LaidOut{layoutBoard(view_, QSizeF(size()), mode_, standingsPage_, font()), size(), font(), mode_,
                           standingsPage_, viewVersion_};
    return laidOut_->page;
}

void BoardWindow::describeForScreenReaders()
{
    QString text;
    if (mode_ == BoardMode::Result && view_.last)
        text = QStringLiteral("Результат заезда %1%2")
                   .arg(view_.last->heat)
                   .arg(view_.last->corrected ? QStringLiteral(" — исправлено") : QString());
    else if (mode_ == BoardMode::Standings)
        text = QStringLiteral("Положение");
    else if (view_.now)
        text = QStringLiteral("Сейчас едут: заезд %1").arg(view_.now->heat);
    else if (view_.over())
        text = QStringLiteral("Все заезды проведены");
    // The texts under the board are others now.
    QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
    // Turning a page within the standings leaves this description unchanged: the reorder event has
    // gone out, but the same words are not announced again.
    if (accessibleDescription() == text)
        return;
    setAccessibleDescription(text);
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void BoardWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Binding to a member of the returned temporary keeps the whole BoardPage alive for the loop;
    // reaching the texts through a getter would not.
    for (const BoardText& text : page().texts) {
        QFont f = font();
        f.setPixelSize(text.pixelSize);
        f.setBold(text.bold);
        painter.setFont(f);
        if (text.role == BoardText::Role::Car) {
            // The badge is centred on the text's rectangle: a pixel size of 40 gives a height of
            // 50 and corners of radius 10.
            const double h = text.pixelSize * 1.25;
            const QRectF badge(text.rect.left(), text.rect.center().y() - h / 2, text.rect.width(), h);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xff, 0xd3, 0x3d));
            painter.drawRoundedRect(badge, h * 0.2, h * 0.2);
        }
        // Set after the badge, whose NoPen would otherwise leave the number undrawn.
        painter.setPen(colorOf(text.role));
        painter.drawText(text.rect, static_cast<int>(text.align) | Qt::TextSingleLine, text.text);
    }
}

void BoardWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11) {
        if (isFullScreen())
            showNormal();
        else
            showFullScreen();
        return;
    }
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        showNormal();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BoardWindow::openFullScreen(const QWidget* away)
{
    // Stays the choice when there is no second screen. Without `away` the board's own screen is
    // the one to avoid.
    QScreen* target = away ? away->screen() : screen();
    const QScreen* mine = target;
    for (QScreen* s : QGuiApplication::screens()) {
        if (s != mine) {
            target = s;
            break;
        }
    }
    if (target) {
        // Placed on the screen first: full screen takes the screen the window is on.
        setGeometry(target->availableGeometry().adjusted(40, 40, -40, -40));
    }
    showFullScreen();
    raise();
    activateWindow();
}

} // namespace tarvelon
