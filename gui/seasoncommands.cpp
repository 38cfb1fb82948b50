/*
 * Keeps one championship table built from several meeting files and connects its dialog to
 * reading, editing, saving, printing and export. season_ holds what is saved (file paths, typed
 * names, title, points, merges), rounds_ holds the meetings read from those files, and entry i of
 * one belongs to entry i of the other. The dialog's signals arrive at the slots here, which change
 * season_ and, where the rounds themselves change, rounds_ in step; refresh then shows the season
 * and rebuilds table_. Printing, PDF and CSV read table_ as the last refresh left it.
 */
#include "gui/seasoncommands.h"

#include "base/csvfile.h"
#include "base/seasonfile.h"
#include "base/seasonfiles.h"
#include "gui/errordisplay.h"
#include "gui/commandcontext.h"
#include "gui/printdialog.h"
#include "gui/savedialog.h"
#include "gui/seasondialog.h"
#include "print/seasonsheet.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>

namespace tarvelon {

QString seasonProblemsText(const QStringList& problems)
{
    // The problems go in by a single arg call, so a "%1" inside a file name is not taken for a
    // place to fill.
    return QStringLiteral("Эти файлы не годятся для чемпионата:\n%1\n\nСделать таблицу из остальных?")
        .arg(problems.join(u'\n'));
}

// The window is the parent, so it deletes this object along with its other children. pdfPath_ and
// csvPath_ start as bare file names and later hold the last path chosen for each kind.
SeasonCommands::SeasonCommands(CommandContext& context, QMenu& menu)
    : QObject(context.window()),
      context_(context),
      window_(context.window()),
      services_(context.services().season),
      // "Ч" is the mnemonic of "Участники...".
      action_(menu.addAction(QStringLiteral("Ч&емпионат..."))),
      pdfPath_(defaultSeasonFileName()),
      csvPath_(QStringLiteral("Чемпионат.csv"))
{
    action_->setObjectName(QStringLiteral("season"));
    connect(action_, &QAction::triggered, this, &SeasonCommands::seasonClick);
}

SeasonCommands::~SeasonCommands() = default;

// The folder where the file dialogs start: that of the season file once there is one, else that of
// the first round's file, else an empty string for a season with neither.
QString SeasonCommands::lastFolder() const
{
    if (!seasonPath_.isEmpty())
        return QFileInfo(seasonPath_).absolutePath();
    return season_.rounds.empty() ? QString()
                                  : QFileInfo(QString::fromStdString(season_.rounds.front().file)).absolutePath();
}

void SeasonCommands::seasonClick()
{
    guarded([this] {
        // The dialog is built at the first opening and shown again at later ones. The connections
        // belong inside this branch: made at each opening, they would run a slot several times for
        // one signal.
        if (!dialog_) {
            dialog_ = new SeasonDialog(window_);
            connect(dialog_, &SeasonDialog::filesWanted, this, &SeasonCommands::filesClick);
            connect(dialog_, &SeasonDialog::folderWanted, this, &SeasonCommands::folderClick);
            connect(dialog_, &SeasonDialog::dropChanged, this, &SeasonCommands::dropChanged);
            connect(dialog_, &SeasonDialog::openWanted, this, &SeasonCommands::openClick);
            connect(dialog_, &SeasonDialog::saveWanted, this, &SeasonCommands::saveClick);
            connect(dialog_, &SeasonDialog::addRoundWanted, this, &SeasonCommands::addRoundClick);
            connect(dialog_, &SeasonDialog::removeRoundWanted, this, &SeasonCommands::removeRoundClick);
            connect(dialog_, &SeasonDialog::moveRoundWanted, this, &SeasonCommands::moveRound);
            connect(dialog_, &SeasonDialog::roundRenamed, this, &SeasonCommands::roundRenamed);
            connect(dialog_, &SeasonDialog::titleChanged, this, &SeasonCommands::titleChanged);
            connect(dialog_, &SeasonDialog::unfinishedChanged, this, &SeasonCommands::unfinishedChanged);
            connect(dialog_, &SeasonDialog::pointsChanged, this, &SeasonCommands::pointsChanged);
            connect(dialog_, &SeasonDialog::mergeWanted, this, &SeasonCommands::merge);
            connect(dialog_, &SeasonDialog::printWanted, this, &SeasonCommands::printClick);
            connect(dialog_, &SeasonDialog::pdfWanted, this, &SeasonCommands::pdfClick);
            connect(dialog_, &SeasonDialog::csvWanted, this, &SeasonCommands::csvClick);
        }
        dialog_->show();
        dialog_->raise();
        dialog_->activateWindow();
        // A season opened for the first time starts with choosing its files.
        if (season_.rounds.empty() && seasonPath_.isEmpty())
            filesClick();
    });
}

void SeasonCommands::filesClick()
{
    // An empty optional means the dialog was cancelled, and the season stays as it is.
    guarded([this] {
        if (const auto chosen = services_.filesDialog->askFiles(dialog_, lastFolder()))
            load(*chosen);
    });
}

void SeasonCommands::folderClick()
{
    guarded([this] {
        const auto chosen = services_.filesDialog->askFolder(dialog_, lastFolder());
        if (!chosen)
            return;
        const QStringList paths = seasonFilesInFolder(*chosen);
        if (paths.isEmpty())
            throw UiError(QStringLiteral("В папке %1 нет файлов встреч.").arg(QDir::toNativeSeparators(*chosen)));
        load(paths);
    });
}

// True when the readable rounds may be used: either nothing was wrong or the user agreed to go on
// without the bad files. When no file could be used there is nothing to ask about, so it throws
// instead. Callers must ask before they change season_ or rounds_, so that a refusal leaves both
// as they were.
bool SeasonCommands::acceptProblems(const SeasonFiles& files)
{
    if (files.problems.empty())
        return true;
    QStringList problems;
    for (const SeasonFileProblem& problem : files.problems)
        problems << problem.message;
    if (files.rounds.empty())
        throw UiError(QStringLiteral("Ни один файл не годится для чемпионата:\n") + problems.join(u'\n'));
    // A message box given with the season services takes precedence over the one from the context.
    MessageBoxes& boxes = services_.questions ? *services_.questions : context_.boxes();
    return boxes.show(QStringLiteral("Чемпионат"), seasonProblemsText(problems), MessageBoxes::Icon::Stop,
                      MessageBoxes::Buttons::OkCancel)
           == MessageBoxes::Answer::Ok;
}

// Files chosen together become the season's rounds by date, as a list of
// files always made its table; the rest of the season stays.
void SeasonCommands::load(const QStringList& paths)
{
    // Everything up to the user's answer works on local data; season_ and rounds_ are cleared only
    // after it.
    SeasonFiles files = readSeasonFiles(paths);
    if (!acceptProblems(files))
        return;
    // This table serves only to get the order of the rounds. Unfinished rounds are counted in it
    // whatever season_.countUnfinished says, and that option is not changed.
    SeasonOptions byDate;
    byDate.countUnfinished = true;
    const SeasonTable ordered = buildSeason(files.rounds, byDate);
    season_.rounds.clear();
    rounds_.clear();
    for (const SeasonTable::Round& round : ordered.rounds) {
        // round.input is the index of the round in files.rounds before ordering, and files.paths
        // uses the same index. If the second of three files comes first by date, its input is 1,
        // so paths[1] and rounds[1] both become entry 0. The empty name means that none was typed.
        season_.rounds.push_back({files.paths[static_cast<qsizetype>(round.input)].toStdString(), {}});
        rounds_.push_back(std::move(files.rounds[round.input]));
    }
    sameMeetingNotes_ = std::move(files.notes);
    refresh();
}

void SeasonCommands::openClick()
{
    guarded([this] {
        const auto chosen = services_.filesDialog->askSeasonToOpen(dialog_, lastFolder());
        if (!chosen)
            return;
        Reading<SeasonDocument> read = readSeasonFile(*chosen);
        if (const auto* failure = std::get_if<UiError>(&read))
            throw *failure;
        SeasonDocument season = withFilesResolved(std::get<SeasonDocument>(std::move(read)), *chosen);
        SeasonFiles files = readSeasonRounds(season);
        // A season file without rounds has no files to judge, so it opens without a question;
        // acceptProblems could otherwise throw for having no usable round.
        if (!season.rounds.empty() && !acceptProblems(files))
            return;
        // The rounds that could not be read leave the season; the question said so.
        std::vector<SeasonDocumentRound> kept;
        // Goes by files.paths and not by season.rounds, so that kept has the order of files.rounds
        // and the two lists match index by index. With rounds A, B, C and B unreadable, the paths
        // are A, C and kept becomes A, C, each with its typed name. The break takes one entry for
        // each path.
        for (const QString& path : files.paths)
            for (const SeasonDocumentRound& round : season.rounds)
                if (QString::fromStdString(round.file) == path) {
                    kept.push_back(round);
                    break;
                }
        season.rounds = std::move(kept);
        // Reached only after reading and the question are done, so a failure or a refusal leaves
        // the earlier season in place.
        season_ = std::move(season);
        rounds_ = std::move(files.rounds);
        seasonPath_ = *chosen;
        // These notes describe files chosen through load, and the opened season takes the place of
        // those.
        sameMeetingNotes_.clear();
        refresh();
    });
}

void SeasonCommands::saveClick()
{
    guarded([this] {
        const QString preset = !seasonPath_.isEmpty()
                                   ? seasonPath_
                                   : QDir(lastFolder()).filePath(QStringLiteral("Чемпионат.") +
                                                                 QLatin1String(SeasonFileExtension));
        const auto chosen = services_.filesDialog->askSeasonToSave(dialog_, preset);
        if (!chosen)
            return;
        // The extension is added only when the file name has no dot in it.
        const QString path = withDefaultExtension(*chosen, QLatin1String(SeasonFileExtension));
        if (auto failure = saveSeasonFile(path, season_))
            throw *failure;
        // Set only after a successful save, so a failed one does not change which file the next
        // save offers.
        seasonPath_ = path;
    });
}

// Adds all the chosen files or none: one refusal is enough to throw before season_ or rounds_
// changes, and the message lists all the reasons found.
void SeasonCommands::addRoundClick()
{
    guarded([this] {
        const auto chosen = services_.filesDialog->askFiles(dialog_, lastFolder());
        if (!chosen)
            return;
        SeasonFiles files = readSeasonFiles(*chosen);
        QStringList refusals;
        for (const SeasonFileProblem& problem : files.problems)
            refusals << problem.message;
        // Notes that load merely shows under the table count as refusals here.
        refusals << files.notes;
        // A file of a meeting the season already holds is a copy or another save of it: named with its round.
        std::vector<SeasonRound> all = rounds_;
        // The new rounds follow the season's own, and allPaths below is built in the same order,
        // so one index serves both. With 3 rounds in the season and 2 files chosen, 0 to 2 are the
        // season's and 3 and 4 are new; a copy with round below 3 is already in the season and is
        // skipped.
        all.insert(all.end(), files.rounds.begin(), files.rounds.end());
        QStringList allPaths;
        for (const SeasonDocumentRound& round : season_.rounds)
            allPaths << QString::fromStdString(round.file);
        allPaths << files.paths;
        for (const RoundCopy& copy : roundCopies(all)) {
            if (copy.round < rounds_.size())
                continue;
            const QString& path = allPaths[static_cast<qsizetype>(copy.round)];
            const QString& of = allPaths[static_cast<qsizetype>(copy.of)];
            // Canonical paths are compared so that one file reached by a link or another spelling
            // of its path is still recognised. Both paths go into the second text by one arg call,
            // so a "%2" in the first is not filled by the other.
            refusals << (QFileInfo(path).canonicalFilePath() == QFileInfo(of).canonicalFilePath()
                             ? QStringLiteral("%1: этот файл уже в чемпионате").arg(QDir::toNativeSeparators(path))
                             : QStringLiteral("%1: та же встреча, что и в файле %2 (копия или другое сохранение)")
                                   .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(of)));
        }
        if (!refusals.isEmpty())
            throw UiError(QStringLiteral("Этапы не добавлены:\n") + refusals.join(u'\n'));
        for (qsizetype i = 0; i < files.paths.size(); ++i) {
            season_.rounds.push_back({files.paths[i].toStdString(), {}});
            rounds_.push_back(std::move(files.rounds[static_cast<std::size_t>(i)]));
        }
        refresh();
        // Selects the last round added, after refresh has given the dialog the longer list.
        dialog_->setCurrentRound(static_cast<int>(rounds_.size()) - 1);
    });
}

void SeasonCommands::removeRoundClick()
{
    guarded([this] {
        const int at = dialog_->currentRound();
        // Covers both no selection (a negative index) and an index past the end. The two erases
        // below must stay together, or later names and files would belong to the wrong meetings.
        if (at < 0 || static_cast<std::size_t>(at) >= rounds_.size())
            return;
        season_.rounds.erase(season_.rounds.begin() + at);
        rounds_.erase(rounds_.begin() + at);
        refresh();
    });
}

void SeasonCommands::moveRound(int by)
{
    guarded([this, by] {
        const int at = dialog_->currentRound();
        const int to = at + by;
        // The selection needs its own check: with at = -1 and by = 1, to is 0 and looks valid. The
        // larger of the two indexes is enough for the upper end: with 4 rounds, at = 3 and by = 1
        // give 4, and nothing moves.
        if (at < 0 || to < 0 || static_cast<std::size_t>(std::max(at, to)) >= rounds_.size())
            return;
        std::swap(season_.rounds[static_cast<std::size_t>(at)], season_.rounds[static_cast<std::size_t>(to)]);
        std::swap(rounds_[static_cast<std::size_t>(at)], rounds_[static_cast<std::size_t>(to)]);
        dialog_->setCurrentRound(to);
        refresh();
    });
}

void SeasonCommands::roundRenamed()
{
    guarded([this] {
        const int at = dialog_->currentRound();
        if (at < 0 || static_cast<std::size_t>(at) >= rounds_.size())
            return;
        const auto r = static_cast<std::size_t>(at);
        // season_ keeps the text as typed, while rounds_ gets the name the table is built with.
        // Text that is empty once tidied gives the default name there, so clearing the field
        // brings that name back.
        season_.rounds[r].name = dialog_->roundName().toStdString();
        rounds_[r].name = tidiedName(season_.rounds[r].name).empty() ? defaultName(r) : season_.rounds[r].name;
        refresh();
    });
}

void SeasonCommands::titleChanged()
{
    guarded([this] {
        season_.title = dialog_->title().toStdString();
        refresh();
    });
}

void SeasonCommands::unfinishedChanged()
{
    guarded([this] {
        season_.countUnfinished = dialog_->countUnfinished();
        refresh();
    });
}

void SeasonCommands::pointsChanged()
{
    guarded([this] {
        // Collected apart from season_.points, so that a bad entry leaves the old points in force.
        std::vector<int> points;
        // A run of commas, semicolons and spaces is one separator: "25, 18;15" gives 25, 18 and
        // 15. A dot is not one, so "1.5" stays whole and is refused as no integer. An empty field
        // gives an empty list and no error.
        static const QRegularExpression Separators(QStringLiteral("[,;\\s]+"));
        for (const QString& part : dialog_->pointsText().split(Separators, Qt::SkipEmptyParts)) {
            bool number = false;
            const int value = part.toInt(&number);
            if (!number || value < 0) {
                refresh(); // the points in force again
                throw UiError(QStringLiteral("Очки за места — целые числа от 0 через запятую, например: 25, 18, 15."));
            }
            points.push_back(value);
        }
        season_.points = std::move(points);
        refresh();
    });
}

void SeasonCommands::merge(const SimilarNames& similar, const QString& shown)
{
    guarded([this, similar, shown] {
        // The name the user wants shown goes first in the pair given to withMerge. When it is the
        // second name the two are swapped; otherwise the pair goes on as it came.
        const bool second = shown.toStdString() == similar.second;
        season_ = withMerge(season_, second ? SimilarNames{similar.second, similar.first} : similar);
        refresh();
    });
}

// Made from the meeting's own title and date and the file name without its folder. The index must
// be valid in both rounds_ and season_.rounds; it is not checked here.
std::string SeasonCommands::defaultName(std::size_t round) const
{
    const SeasonRound& read = rounds_[round];
    return defaultRoundName(read.title, read.date,
                            QFileInfo(QString::fromStdString(season_.rounds[round].file)).fileName().toStdString());
}

QString SeasonCommands::roundText(std::size_t round) const
{
    // Numbers shown start from 1, so index 0 reads "1. ...". The name is filled in last, so a
    // percent sign in it is not taken for a place to fill.
    QString text = QStringLiteral("%1. %2").arg(round + 1).arg(QString::fromStdString(tidiedName(rounds_[round].name)));
    // The mark depends on the meeting alone and appears whether or not unfinished rounds are
    // counted.
    if (heatsWithoutResult(rounds_[round]) > 0)
        text += QStringLiteral(" (не окончен)");
    return text;
}

// Brings the dialog and table_ into line with season_ and rounds_, which must already match in
// length. A slot that changes either has to end here, or printing and export would still use the
// old table.
void SeasonCommands::refresh()
{
    QStringList texts;
    for (std::size_t r = 0; r < rounds_.size(); ++r)
        texts << roundText(r);
    dialog_->showSeason(season_, texts);
    table_ = buildSeason(rounds_, seasonOptionsOf(season_));
    // A fresh list each time: the notes kept from load, then those of the new table, then one line
    // for each merge. Adding to sameMeetingNotes_ itself would repeat the later ones at each
    // refresh.
    QStringList notes = sameMeetingNotes_ + unnamedNotes(table_);
    for (const NameMerge& merge : season_.merges) {
        QStringList names;
        for (const std::string& name : merge.names)
            names << QString::fromStdString(name);
        notes << QStringLiteral("Один участник: %1 (также %2).")
                     .arg(QString::fromStdString(merge.shown), names.join(QStringLiteral(", ")));
    }
    dialog_->showTable(table_, notes);
}

void SeasonCommands::dropChanged(int dropWorst)
{
    guarded([this, dropWorst] {
        season_.dropWorst = dropWorst;
        // Without rounds the number is only stored, and the next refresh applies it.
        if (!rounds_.empty())
            refresh();
    });
}

void SeasonCommands::printClick()
{
    guarded([this] {
        // The sheet points to table_ and does not copy it, so table_ must not be rebuilt while the
        // sheet is in use.
        const SeasonSheet sheet{&table_, QString::fromStdString(season_.title), QDate::currentDate()};
        // With no printer to offer, the command turns into saving a PDF.
        if (!services_.printDialog->hasPrinter()) {
            pdfClick();
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        // The page is set from the number of rounds before the print dialog receives the printer.
        useSeasonPage(printer, static_cast<int>(table_.rounds.size()));
        services_.printDialog->exec(dialog_, printer, [&](QPrinter& target) {
            if (auto failure = printSeasonSheet(target, sheet))
                throw *failure;
        });
    });
}

void SeasonCommands::pdfClick()
{
    guarded([this] {
        const std::optional<QString> chosen = services_.pdfDialog->ask(dialog_, pdfPath_);
        if (!chosen)
            return;
        // Remembered before the export, so that after a failure the next attempt starts from the
        // same path. Cancelling keeps the earlier one.
        pdfPath_ = withDefaultExtension(*chosen, QStringLiteral("pdf"));
        if (auto failure = exportSeasonSheetPdf(pdfPath_, {&table_, QString::fromStdString(season_.title), QDate::currentDate()}))
            throw *failure;
    });
}

void SeasonCommands::csvClick()
{
    guarded([this] {
        const std::optional<QString> chosen = services_.csvDialog->ask(dialog_, csvPath_);
        if (!chosen)
            return;
        csvPath_ = withDefaultExtension(*chosen, QStringLiteral("csv"));
        // Read after ask, since only then does it tell the form the user chose.
        const char separator = services_.csvDialog->selectedForm() == 1 ? ';' : ',';
        if (auto failure = saveCsvFile(csvPath_, csvBytes(seasonCsvRows(table_), separator)))
            throw *failure;
    });
}

} // namespace tarvelon
