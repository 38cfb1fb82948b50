/*
 * Asks how the lineup changes and shows at once what the answer would mean. A change to the heats
 * run, the leavers or the number joining goes to refreshCounts(), which computes choices_ anew and
 * refills the list of new heats; picking from that list goes to refreshSummary(), which rewrites
 * the text. Rows of the list and entries of choices_.counts share their index, so the two must be
 * replaced together. The constructor for a meeting builds on the one for a grid, then ticks and
 * locks those who have already left. After the dialog is accepted, answer() reads everything back
 * from the widgets.
 */
#include "gui/lineupdialog.h"

#include "engine/day/participantname.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarvelon {

namespace {

// "заезд", "заезда" or "заездов" after a number.
QString heatsWord(int count)
{
    // The numbers ending in 11 to 14 are tested first because their last digit misleads: 12 takes
    // "заездов" while 22 takes "заезда", and 111 takes "заездов" while 21 takes "заезд".
    const int lastTwo = count % 100;
    const int last = count % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return QStringLiteral("заездов");
    if (last == 1)
        return QStringLiteral("заезд");
    if (last >= 2 && last <= 4)
        return QStringLiteral("заезда");
    return QStringLiteral("заездов");
}

QString drivesText(int fewest, int most)
{
    if (fewest == most)
        return QStringLiteral("%1 %2").arg(fewest).arg(heatsWord(fewest));
    // The word agrees with the larger number: 4 and 5 give "от 4 до 5 заездов".
    return QStringLiteral("от %1 до %2 %3").arg(fewest).arg(most).arg(heatsWord(most));
}

} // namespace

std::optional<LineupAnswer> QtLineupQuestion::ask(QWidget* parent, const Meeting& meeting)
{
    LineupDialog dialog(meeting, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read while the dialog still exists, since the answer comes out of its widgets.
    return dialog.answer();
}

// The grid is copied because the reference need not outlive this call: the constructor for a
// meeting passes a temporary.
LineupDialog::LineupDialog(const GridParams& params, const HeatTable& grid, const ParticipantNames& names,
                             QWidget* parent)
    : QDialog(parent),
      grid_(std::make_unique<HeatTable>(grid)),
      params_(params),
      heatsRunLabel_(new QLabel(QStringLiteral("&Проведено заездов:"), this)),
      heatsRun_(new QSpinBox(this)),
      leavingLabel_(new QLabel(QStringLiteral("&Уходят (отметьте):"), this)),
      leaving_(new QListWidget(this)),
      joiningLabel_(new QLabel(QStringLiteral("П&риходят новых участников:"), this)),
      joining_(new QSpinBox(this)),
      newcomerNamesLabel_(new QLabel(QStringLiteral("&Имена новых (по одному в строке):"), this)),
      newcomerNames_(new QPlainTextEdit(this)),
      newHeatsLabel_(new QLabel(QStringLiteral("&Новых заездов:"), this)),
      newHeats_(new QComboBox(this)),
      summary_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("LineupDialog"));
    setWindowTitle(QStringLiteral("Изменить состав"));

    heatsRun_->setObjectName(QStringLiteral("HeatsRun"));
    heatsRun_->setAccessibleName(QStringLiteral("Проведено заездов"));
    heatsRun_->setRange(0, params.heats);
    heatsRunLabel_->setBuddy(heatsRun_);

    leaving_->setObjectName(QStringLiteral("Leaving"));
    leaving_->setAccessibleName(QStringLiteral("Уходят"));
    // Participants are numbered from 1, so participant 1 is in row 0.
    for (int p = 1; p <= params.peoples; ++p) {
        const QString shown = QString::fromStdString(
            participantDisplayName(p, names.nameOf(p).toStdString(), NameForm::NumberDotName));
        auto* item = new QListWidgetItem(shown, leaving_);
        // The number travels with the item, so change() need not work it out from the row or the
        // shown text.
        item->setData(Qt::UserRole, p);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    leaving_->setMinimumHeight(120);
    leavingLabel_->setBuddy(leaving_);

    joining_->setObjectName(QStringLiteral("Joining"));
    joining_->setAccessibleName(QStringLiteral("Приходят новых участников"));
    // Those leaving free no places: the limit counts the whole present lineup, and at MaxPeoples
    // nobody can join.
    joining_->setRange(0, MaxPeoples - params.peoples);
    joiningLabel_->setBuddy(joining_);

    newcomerNames_->setObjectName(QStringLiteral("NewcomerNames"));
    newcomerNames_->setAccessibleName(QStringLiteral("Имена новых участников"));
    // Tab moves on to the next field instead of being typed into a name.
    newcomerNames_->setTabChangesFocus(true);
    newcomerNames_->setMaximumHeight(90);
    newcomerNamesLabel_->setBuddy(newcomerNames_);

    newHeats_->setObjectName(QStringLiteral("NewHeats"));
    newHeats_->setAccessibleName(QStringLiteral("Новых заездов"));
    newHeatsLabel_->setBuddy(newHeats_);

    summary_->setObjectName(QStringLiteral("Summary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    summary_->setFocusPolicy(Qt::StrongFocus);
    buttons_->setObjectName(QStringLiteral("Buttons"));
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Расставить"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));

    auto* form = new QFormLayout;
    form->addRow(heatsRunLabel_, heatsRun_);
    form->addRow(leavingLabel_, leaving_);
    form->addRow(joiningLabel_, joining_);
    form->addRow(newcomerNamesLabel_, newcomerNames_);
    form->addRow(newHeatsLabel_, newHeats_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(summary_);
    column->addWidget(buttons_);

    // Connected after the list is filled, so that building the rows does not set off a recount for
    // each.
    connect(heatsRun_, &QSpinBox::valueChanged, this, &LineupDialog::refreshCounts);
    connect(joining_, &QSpinBox::valueChanged, this, &LineupDialog::refreshCounts);
    connect(leaving_, &QListWidget::itemChanged, this, &LineupDialog::refreshCounts);
    // Goes to the summary alone: refreshCounts() would refill this list and throw away the pick
    // just made.
    connect(newHeats_, &QComboBox::currentIndexChanged, this, &LineupDialog::refreshSummary);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refreshCounts();
}

namespace {

// Held on the heap and handed on as a temporary that lives until the other constructor has
// returned, long enough to be copied.
std::unique_ptr<HeatTable> gridOf(const Meeting& meeting)
{
    auto grid = std::make_unique<HeatTable>();
    fillGrid(meeting, *grid);
    return grid;
}

} // namespace

LineupDialog::LineupDialog(const Meeting& meeting, QWidget* parent)
    : LineupDialog(paramsOf(meeting), *gridOf(meeting), namesOfMeeting(meeting), parent)
{
    // This may already set off a recount, without the earlier leavers; the one at the end replaces
    // it.
    heatsRun_->setMinimum(meeting.racedHeats);
    heatsRun_->setValue(meeting.racedHeats);
    const std::vector<bool> left = leaversOf(meeting);
    const ParticipantNames names = namesOfMeeting(meeting);
    // Ticking, locking and renaming would each emit itemChanged and recount the choices, so the
    // list stays silent until the last row is done.
    const QSignalBlocker quiet(leaving_);
    for (int row = 0; row < leaving_->count(); ++row) {
        QListWidgetItem* item = leaving_->item(row);
        const int p = item->data(Qt::UserRole).toInt();
        // Indexed by participant number; a number beyond the end of the list counts as not having
        // left.
        if (p < static_cast<int>(left.size()) && left[p]) {
            item->setCheckState(Qt::Checked);
            // Without the enabled and checkable flags the user cannot take the tick away.
            item->setFlags(Qt::ItemIsSelectable);
            item->setText(QString::fromStdString(
                participantDisplayName(p, names.nameOf(p).toStdString(), NameForm::NumberDotName, NameNote::Left)));
        }
    }
    // Needed because the ticks above were set in silence.
    refreshCounts();
}

// Lists whoever is ticked, so those who left before the dialog opened are in `leaving` again along
// with the new leavers.
LineupChange LineupDialog::change() const
{
    LineupChange change;
    change.heatsRun = heatsRun_->value();
    change.joining = joining_->value();
    for (int row = 0; row < leaving_->count(); ++row) {
        if (leaving_->item(row)->checkState() == Qt::Checked)
            change.leaving.push_back(leaving_->item(row)->data(Qt::UserRole).toInt());
    }
    return change;
}

LineupAnswer LineupDialog::answer() const
{
    LineupAnswer answer;
    answer.change = change();
    const int index = newHeats_->currentIndex();
    // The index is -1 when nothing is selected, which must not reach the vector; the answer is
    // then 0 new heats.
    answer.newHeats = index >= 0 ? choices_.counts[static_cast<std::size_t>(index)].newHeats : 0;
    // Lines past the number joining name nobody.
    const QStringList lines = newcomerNames_->toPlainText().split(u'\n');
    // Gives exactly as many names as there are newcomers. With 3 joining and 2 lines typed,
    // value() yields an empty string for the third; a blank line in between still uses up its
    // newcomer's place.
    for (int i = 0; i < answer.change.joining; ++i)
        answer.newcomerNames << cleanName(lines.value(i));
    return answer;
}

void LineupDialog::refreshCounts()
{
    choices_ = replanChoices(params_, *grid_, change());
    newcomerNames_->setEnabled(joining_->value() > 0);
    // Clearing and refilling move the current index, and each move would call refreshSummary() on
    // a half-filled list; it is called once below instead.
    const QSignalBlocker quiet(newHeats_);
    newHeats_->clear();
    for (const ReplanCount& count : choices_.counts)
        newHeats_->addItem(QString::number(count.newHeats));
    // Each recount goes back to the suggested number, so an earlier pick is not carried over.
    newHeats_->setCurrentIndex(static_cast<int>(choices_.preselected));
    refreshSummary();
}

void LineupDialog::refreshSummary()
{
    const int index = newHeats_->currentIndex();
    // An empty list has index -1 and no entry in choices_.counts to describe.
    if (index < 0)
        return;
    const ReplanCount& count = choices_.counts[static_cast<std::size_t>(index)];
    const int r = choices_.seatsEach;
    QStringList lines;
    if (count.newHeats == 0)
        lines << QStringLiteral("Новых заездов не будет: соревнование закончится после проведенных.");
    // With 2 joining, 4 to 5 drives and 6 due, the line reads "Новые участники проедут от 4 до 5
    // заездов (положено 6)."
    if (joining_->value() > 0) {
        const QString drives = QStringLiteral("%1 (положено %2).")
                                   .arg(drivesText(count.lateDrivesFewest, count.lateDrivesMost))
                                   .arg(r);
        lines << (joining_->value() == 1 ? QStringLiteral("Новый участник проедет ")
                                         : QStringLiteral("Новые участники проедут ")) + drives;
    }
    if (count.everyoneReaches)
        lines << QStringLiteral("Каждый участник проедет %1 %2.").arg(r).arg(heatsWord(r));
    else
        lines << QStringLiteral("Не все участники успеют проехать %1 %2.").arg(r).arg(heatsWord(r));
    if (!count.fairCars)
        lines << QStringLiteral("Кому-то придется ехать на одной машине чаще положенного.");
    summary_->setText(lines.join(u'\n'));
    // Gives screen readers the same text, which changes with each choice.
    summary_->setAccessibleName(summary_->text());
}

} // namespace tarvelon
