/*
 * Asks the organiser, in two modal dialogs, how the finals are to be built and who takes the
 * places left open at a cut. Each dialog lives on the stack for one call, and its widgets feed
 * small lambdas that keep the enabled states in step with what is ticked. The answer goes back as
 * a return value, empty on cancel; the meeting itself is not changed here. The cost of a series is
 * worked out through the callback in the offer, so the dialog needs no access to the meeting.
 */
#include "gui/finalsdialog.h"

#include "gui/errordisplay.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace tarvelon {

// Shows the difference, not the total: 18 heats with a series against 3 without gives 15.
QString seriesCostText(std::int32_t withSeries, std::int32_t withoutSeries)
{
    return QStringLiteral("Добавит заездов: %1.").arg(withSeries - withoutSeries);
}

// The widgets are filled from the offer, chosen() reads them back into a setup, and follow()
// refreshes whatever depends on them. The lambdas capture locals by reference, which holds because
// exec() returns before those locals go.
std::optional<FinalsChoice> QtFinalsEditor::edit(QWidget* parent, const FinalsOffer& offer)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FinalsDialog"));
    dialog.setWindowTitle(QStringLiteral("Финалы"));
    const FinalsSetup& given = offer.setup;

    auto* count = new QSpinBox(&dialog);
    count->setObjectName(QStringLiteral("FinalsCount"));
    count->setAccessibleName(QStringLiteral("Число финалов"));
    // The range is set before the value, since a spin box clamps to the range it has: its default
    // upper limit is 99.
    count->setRange(1, MaxFinals);
    count->setValue(given.finals);

    auto* mains = new QRadioButton(QStringLiteral("&Основные финалы: A — лучшие по заездам, B — следующие, …"), &dialog);
    mains->setObjectName(QStringLiteral("Mains"));
    auto* ladder = new QRadioButton(QStringLiteral("&Лесенка: лучшие каждого финала выходят в финал выше"), &dialog);
    ladder->setObjectName(QStringLiteral("Ladder"));
    auto* moveUp = new QSpinBox(&dialog);
    moveUp->setObjectName(QStringLiteral("MoveUp"));
    moveUp->setAccessibleName(QStringLiteral("Выходят в финал выше"));
    moveUp->setRange(1, 2);
    // Zero stands for main finals without moving up, which the box cannot show, so it waits at 1
    // in case the ladder is picked.
    moveUp->setValue(given.moveUp > 0 ? given.moveUp : 1);
    (given.moveUp > 0 ? ladder : mains)->setChecked(true);
    // Radio buttons of one parent exclude each other unless grouped, so without groups the format
    // and the car choice would clear one another. This group must be filled before the car buttons
    // are checked below, or checking one of them would uncheck the format.
    auto* format = new QButtonGroup(&dialog);
    format->addButton(mains);
    format->addButton(ladder);

    auto* series = new QCheckBox(QStringLiteral("&Серия: каждый финалист едет на каждой машине"), &dialog);
    series->setObjectName(QStringLiteral("Series"));
    series->setChecked(given.series);
    auto* seriesNote = new QLabel(&dialog);
    seriesNote->setObjectName(QStringLiteral("SeriesNote"));
    seriesNote->setWordWrap(true);

    auto* byStandings = new QRadioButton(QStringLiteral("Машины выбирают по &местам в заездах"), &dialog);
    byStandings->setObjectName(QStringLiteral("ByStandings"));
    auto* draw = new QRadioButton(QStringLiteral("Машины по &жребию, число жребия:"), &dialog);
    draw->setObjectName(QStringLiteral("Draw"));
    auto* seed = new QSpinBox(&dialog);
    seed->setObjectName(QStringLiteral("DrawSeed"));
    seed->setAccessibleName(QStringLiteral("Число жребия"));
    seed->setRange(0, INT_MAX);
    // The number is unsigned 32-bit and the box holds an int: 3000000000 is shown as 2147483647
    // instead of turning negative in the cast.
    seed->setValue(static_cast<int>(std::min<std::uint32_t>(given.drawSeed, INT_MAX)));
    (given.carChoice == CarChoice::Draw ? draw : byStandings)->setChecked(true);
    auto* cars = new QButtonGroup(&dialog);
    cars->addButton(byStandings);
    cars->addButton(draw);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Финалов:"), count);
    form->addRow(mains);
    auto* ladderRow = new QHBoxLayout;
    ladderRow->addWidget(ladder);
    auto* moveUpLabel = new QLabel(QStringLiteral("вы&ходят:"), &dialog);
    // The buddy makes the label's shortcut letter move the focus to the spin box, which has no
    // text of its own for one.
    moveUpLabel->setBuddy(moveUp);
    ladderRow->addWidget(moveUpLabel);
    ladderRow->addWidget(moveUp);
    ladderRow->addStretch(1);
    form->addRow(ladderRow);
    form->addRow(series);
    form->addRow(seriesNote);
    auto* carsTitle = new QLabel(QStringLiteral("Финал в один заезд:"), &dialog);
    form->addRow(carsTitle);
    form->addRow(byStandings);
    auto* drawRow = new QHBoxLayout;
    drawRow->addWidget(draw);
    drawRow->addWidget(seed);
    drawRow->addStretch(1);
    form->addRow(drawRow);

    auto* state = new QLabel(&dialog);
    state->setObjectName(QStringLiteral("FinalsState"));
    state->setWordWrap(true);
    if (offer.built)
        state->setText(QStringLiteral("Финалы уже построены. Пока у них нет результатов, их можно построить заново "
                                      "или удалить."));
    state->setVisible(offer.built);

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* build = buttons->addButton(QStringLiteral("&Построить"), QDialogButtonBox::AcceptRole);
    build->setObjectName(QStringLiteral("BuildFinals"));
    build->setDefault(true);
    // A button with the destructive role sends neither accepted nor rejected from the box, so it
    // needs its own click handler below.
    QPushButton* remove = buttons->addButton(QStringLiteral("&Удалить финалы"), QDialogButtonBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("DeleteFinals"));
    remove->setEnabled(offer.built);
    buttons->addButton(QDialogButtonBox::Cancel);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(state);
    layout->addWidget(buttons);

    // Starts from the given setup, so fields without a widget pass through unchanged. A ladder
    // with 2 moving up gives moveUp 2; main finals give 0, whatever the disabled box still holds.
    auto chosen = [&] {
        FinalsSetup setup = given;
        setup.finals = count->value();
        setup.moveUp = ladder->isChecked() ? moveUp->value() : 0;
        setup.series = series->isChecked();
        // The draw button stays checked while a series disables it, so the series has to be tested
        // too. Unticking the series brings the draw back as it was.
        setup.carChoice = draw->isChecked() && !setup.series ? CarChoice::Draw : CarChoice::StandingsOrder;
        setup.drawSeed = static_cast<std::uint32_t>(seed->value());
        return setup;
    };
    // Runs after each change connected below and recomputes everything from the widgets, so it
    // does not matter which of them changed.
    auto follow = [&] {
        moveUp->setEnabled(ladder->isChecked());
        moveUpLabel->setEnabled(ladder->isChecked());
        // A series gives every finalist every car: nothing to choose or draw.
        for (QWidget* choice : {static_cast<QWidget*>(carsTitle), static_cast<QWidget*>(byStandings),
                                static_cast<QWidget*>(draw)})
            choice->setEnabled(!series->isChecked());
        seed->setEnabled(!series->isChecked() && draw->isChecked());
        // What the series costs, for the finals as they would be built.
        FinalsSetup withSeries = chosen();
        // Both variants are counted whether or not the box is ticked, so the note tells the same
        // cost before and after ticking it.
        withSeries.series = true;
        FinalsSetup single = withSeries;
        single.series = false;
        // The callback runs twice for each refresh, on the interface thread, so a slow one would
        // be felt while typing.
        const std::optional<std::int32_t> many = offer.heatsOf ? offer.heatsOf(withSeries) : std::nullopt;
        const std::optional<std::int32_t> few = offer.heatsOf ? offer.heatsOf(single) : std::nullopt;
        // When either count is missing, the estimate is one heat per car in each final against one
        // heat per final: 3 finals with 6 cars give 18 - 3 = 15.
        const QString cost = many && few ? seriesCostText(*many, *few)
                                         : seriesCostText(withSeries.finals * offer.cars, withSeries.finals);
        seriesNote->setText(QStringLiteral("Рекомендуется, если есть время: машина не решает исход финала. ") + cost);
    };
    for (QSpinBox* spin : {count, moveUp})
        QObject::connect(spin, &QSpinBox::valueChanged, &dialog, follow);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(mains), static_cast<QAbstractButton*>(ladder),
                                    static_cast<QAbstractButton*>(series), static_cast<QAbstractButton*>(draw),
                                    static_cast<QAbstractButton*>(byStandings)})
        QObject::connect(button, &QAbstractButton::toggled, &dialog, follow);
    // The initial values were set before the signals were connected, so the first refresh is made
    // by hand.
    follow();

    std::optional<FinalsChoice> result;
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The result is stored before accept() ends exec(). Build is handled by its own click, and the
    // box's accepted signal is left unconnected, so the dialog is accepted once.
    QObject::connect(build, &QPushButton::clicked, &dialog, [&] {
        result = FinalsChoice{false, chosen()};
        dialog.accept();
    });
    QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
        // Edits made in the dialog are dropped on removal; the caller looks at the remove flag
        // first.
        result = FinalsChoice{true, given};
        dialog.accept();
    });
    // Escape and closing the window also end here, as rejection.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return result;
}

// One check box stands for each tied participant, and OK opens only at the exact number of seats.
// The numbers come back in the order of runOff.tied, not in the order of ticking.
std::optional<std::vector<std::int32_t>> QtFinalsEditor::chooseAtCut(QWidget* parent, const CutRunOff& runOff,
                                                                    const QStringList& names)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("CutDialog"));
    dialog.setWindowTitle(QStringLiteral("Кто едет в финале"));
    auto* message = new QLabel(QString::fromStdString(runOff.message), &dialog);
    message->setWordWrap(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(message);
    std::vector<QCheckBox*> boxes;
    for (std::size_t i = 0; i < runOff.tied.size(); ++i) {
        // A name missing from a shorter list is replaced by the participant's number, so each one
        // can still be picked.
        auto* box = new QCheckBox(i < static_cast<std::size_t>(names.size()) ? names[static_cast<int>(i)]
                                                                             : QString::number(runOff.tied[i]),
                                  &dialog);
        layout->addWidget(box);
        // Boxes are kept in the order of runOff.tied, because the index alone links a box to its
        // participant when the answer is read.
        boxes.push_back(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    auto follow = [&] {
        int checked = 0;
        for (QCheckBox* box : boxes)
            checked += box->isChecked() ? 1 : 0;
        // With 2 seats and 3 tied, OK is off at one tick, on at two and off again at three.
        buttons->button(QDialogButtonBox::Ok)->setEnabled(checked == runOff.seats);
    };
    for (QCheckBox* box : boxes)
        QObject::connect(box, &QCheckBox::toggled, &dialog, follow);
    // Sets OK for the untouched dialog, where no box is ticked yet.
    follow();
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<std::int32_t> chosen;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]->isChecked())
            chosen.push_back(runOff.tied[i]);
    }
    return chosen;
}

} // namespace tarvelon
