/*
 * Shows one heat with its cars and a field for typing the finishing order, beside the heat list,
 * the heat's history, the standings and the places after the finals. It keeps no results itself:
 * they are read from the meeting, and changes go out through hooks. Its own state is mainly the
 * heat shown and the heat last stored, where 0 means none. showHeat() sets the heat and the
 * typing, then calls refresh(), which refills the lists and tables without touching the typing.
 * Both do nothing while a job is running. Storing, undoing and clearing each end in showHeat().
 */
#include "gui/resultswindow.h"
#include "gui/standingsracepanel.h"

#include "engine/day/finals.h"
#include "engine/day/participantname.h"
#include "engine/day/resulthistory.h"
#include "engine/day/results.h"
#include "engine/day/standings.h"
#include "gui/errordisplay.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <QSignalBlocker>

#include <algorithm>
#include <variant>

namespace tarvelon {
namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// Setting the flags outright leaves out the editable one. The item has no owner until the caller
// puts it into a table with setItem().
QTableWidgetItem* cell(const QString& value, bool right = false)
{
    auto* item = new QTableWidgetItem(value);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The window's heats are the meeting's heats, then the finals' heats in
// running order: `row` counts through both from 1.
int finalRowCount(const Meeting& meeting)
{
    return static_cast<int>(meeting.finals.heats.size());
}

int rowCount(const Meeting& meeting)
{
    return meeting.heatCount() + finalRowCount(meeting);
}

// Null for an ordinary heat and for a row past the end. With 12 heats, row 14 gives f = 1, the
// second final heat, and row 12 gives -1, so null.
const FinalHeat* finalHeatOf(const Meeting& meeting, int row)
{
    const int f = row - meeting.heatCount() - 1;
    return f >= 0 && f < finalRowCount(meeting) ? &meeting.finals.heats[static_cast<std::size_t>(f)] : nullptr;
}

// Null when the heat has no result and also for rows out of range, including 0, so callers may ask
// without checking first. The results list may be shorter than the heats, hence the size test. The
// pointer leads into the meeting and must not be kept across a change to it.
const HeatResult* resultOf(const Meeting& meeting, int row)
{
    if (const FinalHeat* final = finalHeatOf(meeting, row))
        return final->result ? &*final->result : nullptr;
    const auto i = static_cast<std::size_t>(row - 1);
    return row >= 1 && i < meeting.results.size() && meeting.results[i] ? &*meeting.results[i] : nullptr;
}

bool hasResult(const Meeting& meeting, int row)
{
    return resultOf(meeting, row) != nullptr;
}

// Unlike resultOf() this does not check the row: it must lie between 1 and rowCount(), which
// callers make sure of first.
const std::vector<std::int32_t>& seatsOf(const Meeting& meeting, int row)
{
    if (const FinalHeat* final = finalHeatOf(meeting, row))
        return final->seats;
    return meeting.heats[static_cast<std::size_t>(row - 1)];
}

// The finals' function counts its own heats from 1: with 12 ordinary heats, row 14 is passed on as
// 2.
HeatSeats typingSeatsOf(const Meeting& meeting, int row)
{
    if (finalHeatOf(meeting, row))
        return finalHeatSeatsOf(meeting, row - meeting.heatCount());
    return heatSeatsOf(meeting, row);
}

// "Заезд 3" or "Финал A, заезд 2".
QString rowName(const Meeting& meeting, int row)
{
    if (const FinalHeat* final = finalHeatOf(meeting, row))
        return QString::fromStdString(finalHeatName(meeting.finals, *final));
    return QStringLiteral("Заезд %1").arg(row);
}

// A car's outcome as the tables show it: the place, or the typed mark.
QString finishText(const CarFinish& finish)
{
    // A mark is shown instead of a place, even if a place is set as well. With neither, the cell
    // stays empty.
    if (finish.mark != Mark::None)
        return text(std::string(markTyped(finish.mark)));
    return finish.place > 0 ? QString::number(finish.place) : QString();
}

// Joins the last number with "и": 10, 6, 3 becomes "10, 6 и 3". A single number stands alone, and
// an empty list gives an empty text, so takeLast() below always has something to take.
QString numberList(const std::vector<int>& numbers)
{
    QStringList parts;
    for (int n : numbers)
        parts << QString::number(n);
    if (parts.size() < 2)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" и ") + last;
}

} // namespace

// Yes is the default button, so Enter agrees. Closing the box in another way counts as no.
bool QtResultQuestion::ask(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, applicationTitle(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes)
           == QMessageBox::Yes;
}

// The same question with No as the default, for cases where a quick Enter must not go ahead.
bool QtResultQuestion::askDefaultNo(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, applicationTitle(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
           == QMessageBox::Yes;
}

// Qt::Window makes this a window of its own although it has a parent; the parent still owns and
// deletes it.
ResultsWindow::ResultsWindow(Hooks hooks, ResultQuestion& question, QWidget* parent)
    : QWidget(parent, Qt::Window),
      hooks_(std::move(hooks)),
      question_(question),
      splitter_(new QSplitter(Qt::Horizontal, this)),
      heatTitle_(new QLabel(this)),
      cars_(new QTableWidget(this)),
      typingLabel_(new QLabel(QStringLiteral("&Порядок финиша:"), this)),
      typing_(new QLineEdit(this)),
      legend_(new QLabel(this)),
      refusal_(new QLabel(this)),
      storeButton_(new QPushButton(QStringLiteral("&Записать"), this)),
      lastStoredText_(new QLabel(this)),
      undoAction_(new QAction(QStringLiteral("О&тменить"), this)),
      rerunAction_(new QAction(QStringLiteral("&Снять для повтора..."), this)),
      undoButton_(new QPushButton(QStringLiteral("О&тменить"), this)),
      rerunButton_(new QPushButton(QStringLiteral("&Снять для повтора..."), this)),
      historyLabel_(new QLabel(QStringLiteral("Ист&ория заезда:"), this)),
      history_(new QListWidget(this)),
      heatsLabel_(new QLabel(QStringLiteral("За&езды:"), this)),
      heats_(new QListWidget(this)),
      rulesButton_(new QPushButton(QStringLiteral("П&равила подсчета..."), this)),
      standingsLabel_(new QLabel(QStringLiteral("&Итоги:"), this)),
      standingsNote_(new QLabel(this)),
      standings_(new QTableWidget(this)),
      finalsLabel_(new QLabel(QStringLiteral("Места после &финалов:"), this)),
      finalsNote_(new QLabel(this)),
      finalPlacing_(new QTableWidget(this)),
      race_(new StandingsRacePanel(this))
{
    setObjectName(QStringLiteral("ResultsWindow"));
    setWindowTitle(QStringLiteral("Результаты"));
    // Closing only hides the window. Its creator keeps a plain pointer and shows the same window
    // again, which would dangle if closing deleted it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* entry = new QWidget(splitter_);
    auto* entryLayout = new QVBoxLayout(entry);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    heatTitle_->setObjectName(QStringLiteral("HeatTitle"));
    QFont bold = heatTitle_->font();
    bold.setBold(true);
    heatTitle_->setFont(bold);
    entryLayout->addWidget(heatTitle_);

    cars_->setObjectName(QStringLiteral("HeatCars"));
    cars_->setAccessibleName(QStringLiteral("Машины заезда"));
    cars_->setColumnCount(4);
    cars_->setHorizontalHeaderLabels(
        {QStringLiteral("Машина"), QStringLiteral("№"), QStringLiteral("Участник"), QStringLiteral("Место")});
    cars_->verticalHeader()->hide();
    cars_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    cars_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The car table is only for looking at, so neither Tab nor a click in it takes the keyboard
    // away from the typing.
    cars_->setFocusPolicy(Qt::NoFocus);
    entryLayout->addWidget(cars_);

    typingLabel_->setObjectName(QStringLiteral("TypingLabel"));
    // The buddy is what makes the letter after & in the label jump to the field; the other labels
    // are tied to their lists and tables in the same way.
    typingLabel_->setBuddy(typing_);
    typing_->setObjectName(QStringLiteral("Typing"));
    typing_->setAccessibleName(QStringLiteral("Порядок финиша"));
    // The description tells a screen reader which marks can be typed. store() swaps it for the
    // reason when a result is refused, and puts it back once the typing is accepted.
    typing_->setAccessibleDescription(text(marksLegend()));
    auto* typingRow = new QHBoxLayout;
    typingRow->addWidget(typingLabel_);
    typingRow->addWidget(typing_, 1);
    storeButton_->setObjectName(QStringLiteral("StoreResult"));
    storeButton_->setAccessibleName(QStringLiteral("Записать результат"));
    typingRow->addWidget(storeButton_);
    entryLayout->addLayout(typingRow);

    legend_->setObjectName(QStringLiteral("MarksLegend"));
    legend_->setText(QStringLiteral("Машины через пробел в порядке финиша; «3=1» — одно место на двоих; после номера: ")
                     + text(marksLegend()) + QStringLiteral(". PgUp/PgDn — другой заезд."));
    legend_->setWordWrap(true);
    entryLayout->addWidget(legend_);

    refusal_->setObjectName(QStringLiteral("Refusal"));
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #c00000;"));
    refusal_->hide();
    entryLayout->addWidget(refusal_);

    lastStoredText_->setObjectName(QStringLiteral("LastStored"));
    lastStoredText_->setWordWrap(true);
    lastStoredText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    entryLayout->addWidget(lastStoredText_);

    undoAction_->setObjectName(QStringLiteral("undoResultChange"));
    undoAction_->setShortcut(QKeySequence::Undo);
    undoAction_->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only when its action belongs to a widget, so the action is added to the
    // window even though no menu shows it.
    addAction(undoAction_);
    rerunAction_->setObjectName(QStringLiteral("clearForRerun"));
    addAction(rerunAction_);
    undoButton_->setObjectName(QStringLiteral("UndoResult"));
    undoButton_->setAccessibleName(QStringLiteral("Отменить последнее изменение результатов"));
    undoButton_->setToolTip(QStringLiteral("Вернуть результат, который был до последнего изменения (Ctrl+Z)"));
    rerunButton_->setObjectName(QStringLiteral("ClearForRerun"));
    rerunButton_->setAccessibleName(QStringLiteral("Снять результат заезда для повтора"));
    auto* changeRow = new QHBoxLayout;
    changeRow->addWidget(undoButton_);
    changeRow->addWidget(rerunButton_);
    changeRow->addStretch(1);
    entryLayout->addLayout(changeRow);
    historyLabel_->setObjectName(QStringLiteral("HistoryLabel"));
    historyLabel_->setBuddy(history_);
    history_->setObjectName(QStringLiteral("HeatHistory"));
    history_->setAccessibleName(QStringLiteral("История заезда"));
    history_->setWordWrap(true);
    entryLayout->addWidget(historyLabel_);
    // The history gets one part of the spare height and the heat list below gets three.
    entryLayout->addWidget(history_, 1);

    heatsLabel_->setObjectName(QStringLiteral("HeatsLabel"));
    heatsLabel_->setBuddy(heats_);
    heats_->setObjectName(QStringLiteral("HeatList"));
    heats_->setAccessibleName(QStringLiteral("Заезды"));
    entryLayout->addWidget(heatsLabel_);
    entryLayout->addWidget(heats_, 3);
    rulesButton_->setObjectName(QStringLiteral("ScoringRules"));
    rulesButton_->setAccessibleName(QStringLiteral("Правила подсчета"));
    entryLayout->addWidget(rulesButton_, 0, Qt::AlignLeft);

    auto* table = new QWidget(splitter_);
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    standingsLabel_->setObjectName(QStringLiteral("StandingsLabel"));
    standingsLabel_->setBuddy(standings_);
    tableLayout->addWidget(standingsLabel_);
    standingsNote_->setObjectName(QStringLiteral("StandingsNote"));
    standingsNote_->setWordWrap(true);
    standingsNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tableLayout->addWidget(standingsNote_);
    standings_->setObjectName(QStringLiteral("Standings"));
    standings_->setAccessibleName(QStringLiteral("Итоги"));
    standings_->verticalHeader()->hide();
    standings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    standings_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableLayout->addWidget(standings_, 1);
    finalsLabel_->setObjectName(QStringLiteral("FinalsLabel"));
    finalsLabel_->setBuddy(finalPlacing_);
    tableLayout->addWidget(finalsLabel_);
    finalsNote_->setObjectName(QStringLiteral("FinalsNote"));
    finalsNote_->setWordWrap(true);
    finalsNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tableLayout->addWidget(finalsNote_);
    finalPlacing_->setObjectName(QStringLiteral("FinalPlacing"));
    finalPlacing_->setAccessibleName(QStringLiteral("Места после финалов"));
    finalPlacing_->verticalHeader()->hide();
    finalPlacing_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    finalPlacing_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableLayout->addWidget(finalPlacing_, 1);
    tableLayout->addWidget(race_, 1);

    splitter_->setObjectName(QStringLiteral("ResultsSplitter"));
    splitter_->addWidget(entry);
    splitter_->addWidget(table);
    // Extra width goes to the standings; the entry column keeps its width when the window grows.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter_);
    // A 1280×720 screen, as the board's: the entry column needs the car table
    // and the typing; the standings, with a column per heat raced, the rest.
    resize(1280, 720);
    splitter_->setSizes({340, 940});

    connect(typing_, &QLineEdit::returnPressed, this, &ResultsWindow::storeClick);
    connect(storeButton_, &QPushButton::clicked, this, &ResultsWindow::storeClick);
    connect(undoAction_, &QAction::triggered, this, [this] { guarded([this] { undo(); }); });
    connect(rerunAction_, &QAction::triggered, this, [this] { guarded([this] { clearForRerun(); }); });
    // The buttons trigger the actions instead of calling undo() and clearForRerun() themselves, so
    // button and shortcut share one path and one guarded() call.
    connect(undoButton_, &QPushButton::clicked, undoAction_, &QAction::trigger);
    connect(rerunButton_, &QPushButton::clicked, rerunAction_, &QAction::trigger);
    connect(rulesButton_, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (hooks_.editRules)
                hooks_.editRules();
        });
    });
    // List rows count from 0 and heats from 1. A row of -1 means nothing is selected, and choosing
    // the heat already shown is ignored so that its typing is not reset.
    connect(heats_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row + 1 != heat_)
            showHeat(row + 1);
    });
    // These widgets can hold the keyboard while results are entered. Filtering their keys lets
    // PgUp and PgDn change the heat where a list or table would otherwise scroll.
    for (QWidget* keys : {static_cast<QWidget*>(typing_), static_cast<QWidget*>(heats_),
                          static_cast<QWidget*>(standings_), static_cast<QWidget*>(storeButton_)})
        keys->installEventFilter(this);
    // Each call places the second widget right after the first, so the pairs must stay in chain
    // order: typing, store, undo, re-run, history, heats, rules, standings, finals.
    setTabOrder(typing_, storeButton_);
    setTabOrder(storeButton_, undoButton_);
    setTabOrder(undoButton_, rerunButton_);
    setTabOrder(rerunButton_, history_);
    setTabOrder(history_, heats_);
    setTabOrder(heats_, rulesButton_);
    setTabOrder(rulesButton_, standings_);
    setTabOrder(standings_, finalPlacing_);
}

// Brings everything except the typing up to date with the meeting, so it can run in the middle of
// entering a result.
void ResultsWindow::refresh()
{
    if (busy())
        return;
    const int count = rowCount(meeting());
    // Must come before the filling, because seatsOf() does not check its row. If heat 14 was shown
    // and 12 are left, 12 is shown; with no heats left it becomes 0.
    if (heat_ > count)
        heat_ = count;
    // Dropped and not moved to the last heat, which would then be announced as just stored.
    if (lastStored_ > count)
        lastStored_ = 0;
    fillHeatList();
    fillCars();
    fillLastStored();
    fillHistory();
    fillStandings();
    // Works on the columns and names that fillStandings() has just put in, so it has to follow it.
    fitStandingsColumns();
    fillFinalPlacing();
}

void ResultsWindow::showFirstOpenHeat()
{
    if (busy())
        return;
    int open = 1;
    // The last row is never tested: when all heats have results the search stops there and the
    // last one is shown. With results for heats 1, 2 and 4 out of 5, it stops at 3.
    while (open < rowCount(meeting()) && hasResult(meeting(), open))
        ++open;
    showHeat(open);
}

void ResultsWindow::showNewMeeting()
{
    if (busy())
        return;
    // The number belonged to the old meeting and would point at an unrelated heat in the new one.
    lastStored_ = 0;
    showFirstOpenHeat();
}

void ResultsWindow::showHeat(int heat)
{
    if (busy())
        return;
    // A number outside the range goes to the nearest end, so callers can pass heat_ - 1 or heat_ +
    // 1 freely. The empty meeting is handled apart because std::clamp needs an upper bound no
    // lower than the bottom one.
    heat_ = rowCount(meeting()) > 0 ? std::clamp(heat, 1, rowCount(meeting())) : 0;
    refusal_->clear();
    refusal_->hide();
    typing_->setAccessibleDescription(text(marksLegend()));
    const HeatResult* stored = resultOf(meeting(), heat_);
    // A stored result comes back in the form it is typed, ready for correction. Text typed but not
    // stored for the previous heat is lost here.
    typing_->setText(stored ? text(resultTyping(*stored)) : QString());
    refresh();
    typing_->setFocus();
}

bool ResultsWindow::event(QEvent* event)
{
    // Another command (an order, a lineup change, an opened file) may have
    // changed the meeting while this window waited behind the main one.
    if (event->type() == QEvent::WindowActivate && heat_ > 0)
        refresh();
    return QWidget::event(event);
}

// A line edit claims Ctrl+Z by accepting the ShortcutOverride event. Swallowing that event before
// the field sees it lets the key go on to the window's undo action.
bool ResultsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Z takes back a stored result, in the typing too, which would otherwise undo its own text.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo))
        return true;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // At the first or last heat the number is clamped, so the same heat is loaded again
            // and its typing returns to the stored result.
            showHeat(heat_ + (key == Qt::Key_PageUp ? -1 : 1));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ResultsWindow::storeClick()
{
    guarded([this] { store(); });
}

// Parses the typing, asks about anything doubtful, and only then calls the store hook. A refusal
// or a "no" on the way leaves the typed text as it was and writes nothing.
void ResultsWindow::store()
{
    // The reason is shown beside the field, and the typing waits there until the job is over.
    if (busy()) {
        refusal_->setText(QStringLiteral("Идет расчет: результат можно записать, когда он закончится."));
        refusal_->show();
        return;
    }
    // Protects typingSeatsOf() below, which needs a row that exists; with no heats heat_ is 0 and
    // nothing happens.
    if (heat_ < 1 || heat_ > rowCount(meeting()))
        return;
    const std::variant<ParsedResult, Failure> parsed =
        parseResult(typing_->text().toStdString(), typingSeatsOf(meeting(), heat_));
    if (const auto* refused = std::get_if<Failure>(&parsed)) {
        // Said beside the typing, which stays for the correction: a box would break the rhythm.
        refusal_->setText(text(refused->message));
        refusal_->show();
        // Read out as the typing's description, where the keyboard is.
        typing_->setAccessibleDescription(refusal_->text());
        typing_->setFocus();
        return;
    }
    refusal_->clear();
    refusal_->hide();
    typing_->setAccessibleDescription(text(marksLegend()));
    const ParsedResult& result = std::get<ParsedResult>(parsed);
    // Cars missing from the typing are asked about first, with Yes as the default.
    if (!result.untyped.empty() && !question_.ask(this, text(untypedQuestion(result.untyped))))
        return;
    // Doubts are asked with "Нет" as the default: Enter alone stores nothing doubtful.
    const int nextOpen = meeting().racedHeats + 1;
    // With racedHeats at 5 the next heat is 6: typing heat 8 asks first, while heat 6 or a
    // correction to heat 3 does not.
    if (heat_ > nextOpen &&
        !question_.askDefaultNo(this, QStringLiteral("Заезд %1 — не следующий: еще не проведен заезд %2. "
                                                     "Записать результат?")
                                          .arg(heat_)
                                          .arg(nextOpen)))
        return;
    // Each warning is asked on its own, and the first "no" ends the storing.
    for (const ResultWarning& warning : result.warnings) {
        if (!question_.askDefaultNo(this, text(warning.message) + QStringLiteral(" Записать результат?")))
            return;
    }
    // Kept in a local because storing can change the document, and the refresh that follows may
    // move heat_ before the hook returns.
    const int stored = heat_;
    // False means the result was not stored, so the window stays on this heat with its typing.
    if (!hooks_.store(stored, result.result))
        return;
    lastStored_ = stored;
    int next = stored + 1;
    // Skips heats that already have a result: after storing 3, with 4 and 5 done and 6 open, the
    // window goes to 6.
    while (next <= rowCount(meeting()) && hasResult(meeting(), next))
        ++next;
    // No open heat follows, as when an early heat is corrected at the end of the day. The window
    // then goes to the very next heat, or stays if this was the last one.
    if (next > rowCount(meeting()))
        next = std::min(stored + 1, rowCount(meeting()));
    showHeat(next);
}

// Takes back the meeting's last undoable change, whichever heat is shown, and asks no question.
void ResultsWindow::undo()
{
    if (busy() || !lastUndoableChange(meeting()) || !hooks_.undo)
        return;
    // The history is read only after the hook succeeds, since its last entry then names the heat
    // to show.
    if (!hooks_.undo())
        return;
    // The heat whose result came back, with its history.
    showHeat(meeting().resultHistory.back().heat);
}

void ResultsWindow::clearForRerun()
{
    // Only ordinary heats can be cleared here. hasResult() also rules out heat 0 and makes sure
    // there is a result to quote in the question below.
    if (busy() || heat_ > meeting().heatCount() || !hasResult(meeting(), heat_) || !hooks_.clearForRerun)
        return;
    const int heat = heat_;
    // What clearing means depends on the heat. With 7 heats raced, clearing heat 7 just makes it
    // open again, while clearing heat 4 leaves it raced without a result and announces heat 8 as
    // its re-run.
    const QString consequence =
        heat == meeting().racedHeats
            ? QStringLiteral("Заезд снова станет непроведенным.")
            : QStringLiteral("Заезд останется проведенным без результата, а его повтор станет следующим "
                             "заездом (заезд %1).")
                  .arg(meeting().racedHeats + 1);
    if (!question_.askDefaultNo(this, QStringLiteral("Снять результат заезда %1 «%2» для повтора? %3 "
                                                     "Результат останется в истории заезда.")
                                          .arg(heat)
                                          .arg(text(resultTyping(*meeting().results[heat - 1])), consequence)))
        return;
    if (!hooks_.clearForRerun(heat))
        return;
    // The clearing is the last history entry. A positive rerun is the number of the repeat heat,
    // which is shown next; otherwise the cleared heat itself is shown for new typing.
    const ResultChange& cleared = meeting().resultHistory.back();
    showHeat(cleared.rerun > 0 ? cleared.rerun : heat);
}

void ResultsWindow::fillHistory()
{
    history_->clear();
    const bool idle = !busy();
    // Undo depends on the meeting as a whole and the re-run on the heat shown, so the two are
    // enabled by different tests.
    undoAction_->setEnabled(idle && lastUndoableChange(meeting()).has_value());
    // A final is run again by the finals, not as a re-run of the heats.
    rerunAction_->setEnabled(idle && heat_ <= meeting().heatCount() && hasResult(meeting(), heat_));
    // An ordinary push button does not follow the action it triggers, so its enabled state is
    // copied.
    undoButton_->setEnabled(undoAction_->isEnabled());
    rerunButton_->setEnabled(rerunAction_->isEnabled());
    if (heat_ < 1)
        return;
    const std::vector<ResultChange> changes = heatHistoryOf(meeting(), heat_);
    for (const ResultChange& change : changes)
        history_->addItem(text(resultChangeText(change)));
    // An empty history gets a line saying so, which keeps it from looking like a list that failed
    // to fill.
    if (changes.empty())
        history_->addItem(QStringLiteral("Результат не менялся."));
}

QString ResultsWindow::nameOf(int participant, NameForm form, NameNote note) const
{
    return text(participantDisplayName(meeting().names, participant, form, note));
}

void ResultsWindow::fillCars()
{
    const int count = meeting().heatCount();
    // With no heat there are no seats to look up, so the table is emptied and the rest is skipped.
    if (heat_ < 1) {
        heatTitle_->setText(QStringLiteral("Заездов нет"));
        cars_->setRowCount(0);
        return;
    }
    const QString storedNote =
        hasResult(meeting(), heat_) ? QStringLiteral(" — результат записан, можно исправить") : QString();
    if (heat_ > count) {
        heatTitle_->setText(rowName(meeting(), heat_) + storedNote);
    } else {
        // Positive when this heat repeats another. Heat 8 of 8 that repeats heat 4 and has a
        // result reads "Заезд 8 из 8, повтор заезда 4 — результат записан, можно исправить".
        const int repeated = rerunOf(meeting(), heat_);
        heatTitle_->setText(QStringLiteral("Заезд %1 из %2%3%4")
                                .arg(heat_)
                                .arg(count)
                                .arg(repeated > 0 ? QStringLiteral(", повтор заезда %1").arg(repeated) : QString(),
                                     storedNote));
    }
    const std::vector<std::int32_t>& seats = seatsOf(meeting(), heat_);
    const HeatResult* result = resultOf(meeting(), heat_);
    cars_->setRowCount(static_cast<int>(seats.size()));
    for (int c = 0; c < static_cast<int>(seats.size()); ++c) {
        // A seat holds the participant's number, and the car's number is the seat's position plus
        // one. A seat of 0 means an empty car, shown with a dash and "пусто".
        const int who = seats[c];
        cars_->setItem(c, 0, cell(QString::number(c + 1), true));
        cars_->setItem(c, 1, cell(who > 0 ? QString::number(who) : QStringLiteral("—"), true));
        cars_->setItem(c, 2, cell(who > 0 ? nameOf(who) : QStringLiteral("пусто")));
        // A result may cover fewer cars than there are seats; the remaining cars get an empty
        // place.
        const bool known = result && static_cast<std::size_t>(c) < result->cars.size();
        cars_->setItem(c, 3, cell(known ? finishText(result->cars[c]) : QString(), true));
    }
    cars_->resizeColumnsToContents();
    cars_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Measures the rows, so it runs after they are filled and sized.
    fitCarsHeight();
}

void ResultsWindow::fitCarsHeight()
{
    // As tall as its rows, up to twelve of them: the heats list below takes
    // what is left, and a text appearing below never pushes a car out of view.
    constexpr int MostRowsInView = 12;
    const int rows = cars_->rowCount();
    int rowsHeight = 0;
    // The minimum height covers at most twelve rows and the maximum covers them all. Eight cars
    // give equal limits and so a fixed height; with twenty the table may shrink to twelve rows and
    // scroll.
    for (int r = 0; r < std::min(rows, MostRowsInView); ++r)
        rowsHeight += cars_->rowHeight(r);
    // The part of the height that is not rows: the border above and below plus the header.
    const int frame = 2 * cars_->frameWidth() + cars_->horizontalHeader()->sizeHint().height();
    cars_->setMinimumHeight(frame + rowsHeight);
    int allRows = 0;
    for (int r = 0; r < rows; ++r)
        allRows += cars_->rowHeight(r);
    cars_->setMaximumHeight(std::max(frame + allRows, cars_->minimumHeight()));
}

void ResultsWindow::fitStandingsColumns()
{
    // The participant's column takes the room the others leave; a name cut
    // to fit is whole in its tooltip.
    constexpr int NameColumn = 2;
    QHeaderView* header = standings_->horizontalHeader();
    // Set anew on each refresh because the number of columns changes with the heats raced.
    for (int c = 0; c < standings_->columnCount(); ++c)
        header->setSectionResizeMode(c, c == NameColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    for (int r = 0; r < standings_->rowCount(); ++r) {
        if (QTableWidgetItem* name = standings_->item(r, NameColumn))
            name->setToolTip(name->text());
    }
}

void ResultsWindow::fillHeatList()
{
    // Clearing the list and selecting a row would emit currentRowChanged, which could call
    // showHeat() in the middle of the filling and overwrite the typing.
    const QSignalBlocker quiet(heats_);
    heats_->clear();
    for (int h = 1; h <= rowCount(meeting()); ++h) {
        const HeatResult* result = resultOf(meeting(), h);
        const QString typed = result ? text(resultTyping(*result)) : QStringLiteral("—");
        // Re-runs exist only among the ordinary heats, so the finals' rows are not looked up.
        const int repeated = h <= meeting().heatCount() ? rerunOf(meeting(), h) : 0;
        heats_->addItem(QStringLiteral("%1%2: %3")
                            .arg(rowName(meeting(), h),
                                 repeated > 0 ? QStringLiteral(" (повтор заезда %1)").arg(repeated) : QString(), typed));
    }
    // With heat_ at 0 this is row -1, which selects nothing.
    heats_->setCurrentRow(heat_ - 1);
}

void ResultsWindow::fillLastStored()
{
    // One test covers both cases: 0 when nothing has been stored yet, and a heat whose result has
    // since been undone or cleared.
    if (!hasResult(meeting(), lastStored_)) {
        lastStoredText_->clear();
        return;
    }
    // The heat just stored stays in view while the next one is typed.
    const HeatResult& result = *resultOf(meeting(), lastStored_);
    const std::vector<std::int32_t>& seats = seatsOf(meeting(), lastStored_);
    QStringList finishers;
    std::vector<std::pair<int, int>> byPlace; // place (marks last), car
    // Stops at the shorter of the two lists, as cars and seats are read by the same index.
    for (std::size_t c = 0; c < result.cars.size() && c < seats.size(); ++c) {
        if (seats[c] < 1)
            continue;
        const CarFinish& finish = result.cars[c];
        // The key puts placed cars first and marked cars after them, as 1000 is added to the mark.
        // Cars 1 and 3 sharing first place give (1, 0) and (1, 2), so a tie is listed by car
        // number.
        byPlace.emplace_back(finish.mark == Mark::None ? finish.place : 1000 + static_cast<int>(finish.mark),
                             static_cast<int>(c));
    }
    std::sort(byPlace.begin(), byPlace.end());
    for (const auto& [place, c] : byPlace) {
        const int who = seats[static_cast<std::size_t>(c)];
        // The name goes in last, so a percent sign in it is not taken for a placeholder.
        finishers << QStringLiteral("%1 — машина %2, №%3")
                         .arg(finishText(result.cars[static_cast<std::size_t>(c)]))
                         .arg(c + 1)
                         .arg(nameOf(who, NameForm::NumberName));
    }
    // "Записан заезд 3: …", "Записан финал A, заезд 2: …".
    QString what = rowName(meeting(), lastStored_);
    what[0] = what[0].toLower();
    lastStoredText_->setText(QStringLiteral("Записан %1: %2\n%3")
                                 .arg(what, text(resultTyping(result)), finishers.join(QStringLiteral("; "))));
}

void ResultsWindow::fillStandings()
{
    // The race panel gets the meeting here, so it changes together with the standings table.
    race_->showMeeting(meeting());
    const StandingsInput input = standingsInputOf(meeting());
    const Standings standings = computeStandings(input);
    // Only ordinary heats with a result get a column. A heat not yet raced, or cleared for a
    // re-run, has none.
    std::vector<int> racedHeats;
    for (int h = 1; h <= meeting().heatCount(); ++h) {
        if (hasResult(meeting(), h))
            racedHeats.push_back(h);
    }
    // The average column appears if it decided the places of everyone or only of those who left.
    const bool averages = standings.byAverage || standings.leaversByAverage;
    // The head grows with the data: four fixed columns, one per heat raced, the points, perhaps
    // the average, and two more. Three heats with averages make 4 + 3 + 1 + 1 + 2 = 11 columns.
    QStringList head = {QStringLiteral("Место"), QStringLiteral("№"), QStringLiteral("Участник"),
                        QStringLiteral("Заездов")};
    for (int h : racedHeats)
        head << QStringLiteral("Заезд\n%1").arg(h); // "З1" reads as "31"
    head << QStringLiteral("Очки");
    if (averages)
        head << QStringLiteral("Среднее");
    // On two lines, as the heats: the participants' names need the width.
    head << QStringLiteral("Очки за\nгонку") << QStringLiteral("Решило");
    standings_->clear();
    standings_->setColumnCount(static_cast<int>(head.size()));
    standings_->setHorizontalHeaderLabels(head);
    standings_->setRowCount(static_cast<int>(standings.rows.size()));
    int row = 0;
    for (const StandingsRow& r : standings.rows) {
        // Counted up cell by cell because the columns are not fixed. The cells below must be
        // written in the same order as the head, and the average under the same condition.
        int col = 0;
        // A participant without a rank gets dashes for points, average and meeting points, and
        // nothing under what decided the place.
        const bool ranked = r.placing == Placing::Ranked;
        const QString none = QStringLiteral("—");
        standings_->setItem(row, col++, cell(QString::fromStdString(placeText(r)), true));
        standings_->setItem(row, col++, cell(QString::number(r.participant), true));
        const NameNote note = r.left ? NameNote::Retired : NameNote::None;
        standings_->setItem(row, col++, cell(nameOf(r.participant, NameForm::NameOnly, note)));
        standings_->setItem(row, col++, cell(QString::number(r.drives), true));
        // Goes by the columns and looks for the participant's cell in each heat, so a heat that
        // participant did not drive stays blank. A mark goes before the points, and a dropped
        // result is put in brackets: 6 points become "(6)".
        for (int h : racedHeats) {
            QString points;
            for (const HeatCell& c : r.cells) {
                if (c.heat != h)
                    continue;
                points = QString::number(c.points);
                if (c.mark != Mark::None)
                    points = text(std::string(markTyped(c.mark))) + QStringLiteral(" ") + points;
                if (c.dropped)
                    points = QStringLiteral("(%1)").arg(points);
            }
            standings_->setItem(row, col++, cell(points, true));
        }
        standings_->setItem(row, col++, cell(ranked ? QString::number(r.total) : none, true));
        // Two decimals with a comma, so 7.5 is shown as "7,50".
        if (averages)
            standings_->setItem(row, col++, cell(ranked ? QString::number(r.average, 'f', 2).replace(u'.', u',') : none,
                                                 true)); // as the standings text
        standings_->setItem(row, col++, cell(ranked ? QString::number(r.meetingPoints) : none, true));
        standings_->setItem(row, col++, cell(ranked ? QString::fromUtf8(decidedByText(r.decidedBy)) : QString()));
        ++row;
    }
    standings_->resizeColumnsToContents();

    // Explains the table in words, one note per line. The points rule is always given; the others
    // appear only when they apply.
    QStringList notes;
    if (input.rules.pointsList.empty())
        notes << QStringLiteral("Очки в заезде: число машин + 1 − место.");
    else
        notes << QStringLiteral("Очки в заезде по местам: %1; дальше 0.").arg(numberList(input.rules.pointsList));
    if (input.rules.drop > 0)
        notes << QStringLiteral("Худших результатов не в зачете: %1.").arg(input.rules.drop);
    if (standings.byAverage)
        notes << QStringLiteral("Места по средним очкам за заезд: у участников разное число заездов.");
    if (standings.leaversByAverage)
        notes << QStringLiteral("Выбывшие — по средним очкам за заезд.");
    for (const std::string& note : runOffNotes(standings))
        notes << QString::fromStdString(note);
    standingsNote_->setText(notes.join(u'\n'));
}

void ResultsWindow::fillFinalPlacing()
{
    const Finals& finals = meeting().finals;
    // Label, note and table are hidden together when the meeting has no finals, leaving their room
    // to the standings.
    for (QWidget* part : {static_cast<QWidget*>(finalsLabel_), static_cast<QWidget*>(finalsNote_),
                          static_cast<QWidget*>(finalPlacing_)})
        part->setVisible(!finals.empty());
    if (finals.empty()) {
        // Empties the hidden table as well, so that no places from earlier finals remain in it.
        finalPlacing_->setRowCount(0);
        return;
    }
    finalsNote_->setText(text(finalsFormatText(finals, meeting().cars)));
    const std::vector<FinalPlacingRow> placing = finalPlacing(meeting());
    finalPlacing_->clear();
    finalPlacing_->setColumnCount(5);
    finalPlacing_->setHorizontalHeaderLabels({QStringLiteral("Место"), QStringLiteral("№"), QStringLiteral("Участник"),
                                              QStringLiteral("Место решил"), QStringLiteral("Очки за\nгонку")});
    finalPlacing_->setRowCount(static_cast<int>(placing.size()));
    int row = 0;
    for (const FinalPlacingRow& r : placing) {
        // A shared place carries an equals sign: two participants on place 3 both read "3=".
        const QString place = QString::number(r.place) + (r.shared ? QStringLiteral("=") : QString());
        // A negative final means the place was settled by the ordinary heats, shown as "заезды";
        // otherwise the deciding final is named.
        QString decided = r.final >= 0 ? text(finalName(r.final)) : QStringLiteral("заезды");
        if (r.didNotStart)
            decided += QStringLiteral(", нс");
        finalPlacing_->setItem(row, 0, cell(place, true));
        finalPlacing_->setItem(row, 1, cell(QString::number(r.participant), true));
        finalPlacing_->setItem(row, 2, cell(nameOf(r.participant)));
        finalPlacing_->setItem(row, 3, cell(decided));
        finalPlacing_->setItem(row, 4, cell(QString::number(r.meetingPoints), true));
        ++row;
    }
    finalPlacing_->resizeColumnsToContents();
    // The name column takes the width left over once the others fit their contents.
    finalPlacing_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

} // namespace tarvelon
