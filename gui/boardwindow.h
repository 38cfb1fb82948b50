#pragma once

#include "engine/day/boardview.h"
#include "gui/boardlayout.h"

#include <QWidget>

#include <optional>

class QTimer;

namespace tarvelon {

// The board for a TV or projector by the track: the heat racing now with
// its drivers in large type, the heats getting ready, each new result for a
// few seconds, and the standings page by page. It only shows what it is given.
class BoardWindow : public QWidget {
    Q_OBJECT
public:
    explicit BoardWindow(QWidget* parent = nullptr);

    // Shows `view` from now on; a result not shown before takes the upper
    // part for a few seconds.
    void showView(const BoardView& view);
    // How long a new result stays and each standings page shows, in ms.
    void setTimings(int resultMs, int pageMs);

    // Full screen on a screen other than `away`'s when there is one.
    void openFullScreen(const QWidget* away);

    BoardMode mode() const { return mode_; }
    int standingsPage() const { return standingsPage_; }
    // The texts as painted at the window's present size.
    BoardPage page() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void nextStandingsPage();
    void backToNow();
    void describeForScreenReaders();

    BoardView view_;
    // The page as laid out last, kept while the view, size, mode and page stay.
    struct LaidOut {
        BoardPage page;
        QSize size;
        QFont font;
        BoardMode mode;
        int standingsPage;
        int viewVersion;
    };
    mutable std::optional<LaidOut> laidOut_;
    int viewVersion_ = 0;
    std::optional<BoardResult> lastSeen_;
    bool seenAny_ = false;
    BoardMode mode_ = BoardMode::Now;
    int standingsPage_ = 0;
    QTimer* const resultTimer_;
    QTimer* const pageTimer_;
};

} // namespace tarvelon
