#include "gui/seasoncommands.h"

#include "base/csvfile.h"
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

namespace tarvelon {

QString seasonProblemsText(const QStringList& problems)
{
    return QStringLiteral("Эти файлы не годятся для чемпионата:\n%1\n\nСделать таблицу из остальных?")
        .arg(problems.join(u'\n'));
}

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

QString SeasonCommands::lastFolder() const
{
    return paths_.isEmpty() ? QString() : QFileInfo(paths_.front()).absolutePath();
}

void SeasonCommands::seasonClick()
{
    guarded([this] {
        if (!dialog_) {
            dialog_ = new SeasonDialog(window_);
            connect(dialog_, &SeasonDialog::filesWanted, this, &SeasonCommands::filesClick);
            connect(dialog_, &SeasonDialog::folderWanted, this, &SeasonCommands::folderClick);
            connect(dialog_, &SeasonDialog::dropChanged, this, &SeasonCommands::dropChanged);
            connect(dialog_, &SeasonDialog::printWanted, this, &SeasonCommands::printClick);
            connect(dialog_, &SeasonDialog::pdfWanted, this, &SeasonCommands::pdfClick);
            connect(dialog_, &SeasonDialog::csvWanted, this, &SeasonCommands::csvClick);
        }
        dialog_->show();
        dialog_->raise();
        dialog_->activateWindow();
        // A season opened for the first time starts with choosing its files.
        if (paths_.isEmpty())
            filesClick();
    });
}

void SeasonCommands::filesClick()
{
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

void SeasonCommands::load(const QStringList& paths)
{
    SeasonFiles files = readSeasonFiles(paths);
    if (!files.problems.empty()) {
        QStringList problems;
        for (const SeasonFileProblem& problem : files.problems)
            problems << problem.message;
        if (files.rounds.empty())
            throw UiError(QStringLiteral("Ни один файл не годится для чемпионата:\n") + problems.join(u'\n'));
        MessageBoxes& boxes = services_.questions ? *services_.questions : context_.boxes();
        if (boxes.show(QStringLiteral("Чемпионат"), seasonProblemsText(problems), MessageBoxes::Icon::Stop,
                       MessageBoxes::Buttons::OkCancel)
            != MessageBoxes::Answer::Ok)
            return;
    }
    rounds_ = std::move(files.rounds);
    paths_ = std::move(files.paths);
    sameMeetingNotes_ = std::move(files.notes);
    rebuild();
}

void SeasonCommands::rebuild()
{
    SeasonOptions options;
    options.dropWorst = dialog_->dropWorst();
    table_ = buildSeason(rounds_, options);
    dialog_->showTable(table_, sameMeetingNotes_ + unnamedNotes(table_));
}

void SeasonCommands::dropChanged(int)
{
    guarded([this] {
        if (!paths_.isEmpty())
            rebuild();
    });
}

void SeasonCommands::printClick()
{
    guarded([this] {
        const SeasonSheet sheet{&table_, {}, QDate::currentDate()};
        if (!services_.printDialog->hasPrinter()) {
            pdfClick();
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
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
        pdfPath_ = withDefaultExtension(*chosen, QStringLiteral("pdf"));
        if (auto failure = exportSeasonSheetPdf(pdfPath_, {&table_, {}, QDate::currentDate()}))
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
        const char separator = services_.csvDialog->selectedForm() == 1 ? ';' : ',';
        if (auto failure = saveCsvFile(csvPath_, csvBytes(seasonCsvRows(table_), separator)))
            throw *failure;
    });
}

} // namespace tarvelon
