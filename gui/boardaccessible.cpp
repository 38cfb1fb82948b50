/*
 * Presents the painted board to assistive technology as a tree: the board's interface at the top,
 * one interface per laid-out text below it. A child holds no text of its own, only the board and
 * an index, and looks the text up in the board's current page at each question. So a new layout
 * needs no rebuilding of children; one whose index is past the end turns invalid until the page
 * grows again. The factory at the end is where Qt obtains the top interface.
 */
#include "gui/boardaccessible.h"

#include "gui/boardwindow.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace tarvelon {
namespace {

// Text `index` of the board's present page; invalid once the page holds fewer.
class BoardTextAccessible final : public QAccessibleInterface {
public:
    // The index comes from the size of the parent's list, so it is never negative and isValid()
    // checks the upper end alone.
    BoardTextAccessible(BoardWindow* board, int index) : board_(board), index_(index) {}

    // board_ is a QPointer and turns null when the window is destroyed, so a child that outlives
    // the board answers as invalid.
    bool isValid() const override { return board_ && index_ < static_cast<int>(board_->page().texts.size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return board_ ? board_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(board_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        const BoardText text = shown();
        // A car number alone would be read as a driver's number.
        return text.role == BoardText::Role::Car ? QStringLiteral("машина %1").arg(text.fullText) : text.fullText;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The text's rectangle is fractional and in board coordinates; toAlignedRect() widens it
        // to whole pixels before it is moved to the screen.
        const QRect local = shown().rect.toAlignedRect();
        return QRect(board_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        if (!isValid())
            return QAccessible::StaticText;
        const BoardText::Role role = shown().role;
        return role == BoardText::Role::Heading ? QAccessible::Heading : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !board_ || !board_->isVisible();
        return state;
    }

private:
    // Precondition: isValid(). The index is not checked again here.
    BoardText shown() const { return board_->page().texts[static_cast<std::size_t>(index_)]; }

    QPointer<BoardWindow> board_;
    int index_;
};

// The board with its texts as children. The children are made as asked for
// and kept by index: each reads whatever text stands at its place now.
class BoardAccessible final : public QAccessibleWidget {
public:
    explicit BoardAccessible(BoardWindow* board) : QAccessibleWidget(board, QAccessible::Client) {}
    ~BoardAccessible() override
    {
        // Registered interfaces belong to Qt's accessibility cache, so they are taken out by id,
        // not deleted directly.
        for (const QAccessible::Id id : children_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(board()->page().texts.size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills every gap up to the index: with 2 children kept and index 4 asked for, children 2,
        // 3 and 4 are registered. The list never shrinks, so an id keeps its index for the board's
        // life.
        while (static_cast<int>(children_.size()) <= index) {
            children_.push_back(QAccessible::registerAccessibleInterface(
                new BoardTextAccessible(board(), static_cast<int>(children_.size()))));
        }
        return QAccessible::accessibleInterface(children_[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < children_.size(); ++i) {
            // A child kept from a longer page is still found, but counts as no child while its
            // index is past the present texts.
            if (QAccessible::accessibleInterface(children_[i]) == child)
                return static_cast<int>(i) < childCount() ? static_cast<int>(i) : -1;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPointF at = board()->mapFromGlobal(QPoint(x, y));
        // The search runs on one copy of the layout; the first text that holds the point wins, and
        // a point between texts gives no child.
        const std::vector<BoardText> texts = board()->page().texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].rect.contains(at))
                return child(static_cast<int>(i));
        }
        return nullptr;
    }

private:
    BoardWindow* board() const { return static_cast<BoardWindow*>(widget()); }

    mutable std::vector<QAccessible::Id> children_;
};

} // namespace

QAccessibleInterface* boardAccessibleFactory(const QString&, QObject* object)
{
    if (auto* board = qobject_cast<BoardWindow*>(object))
        return new BoardAccessible(board);
    // Null for other classes lets Qt go on to the factories installed earlier.
    return nullptr;
}

} // namespace tarvelon
