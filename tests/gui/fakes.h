#pragma once

#include "gui/durationquestion.h"
#include "gui/errordisplay.h"
#include "gui/lineupdialog.h"
#include "gui/linkopener.h"
#include "gui/meetingquestions.h"
#include "gui/opendialog.h"
#include "gui/printdialog.h"
#include "gui/restchoicedialog.h"
#include "gui/savedialog.h"

#include <QList>
#include <QPageLayout>
#include <QPrinter>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelon::testing {

struct ShownBox {
    QString title;
    QString text;
    MessageBoxes::Icon icon;
    MessageBoxes::Buttons buttons;
};

// Records every box instead of showing it, and answers with `answer`.
class RecordingMessageBoxes final : public MessageBoxes {
public:
    Answer show(const QString& title, const QString& text, Icon icon, Buttons buttons) override
    {
        shown.append({title, text, icon, buttons});
        return answer;
    }

    QList<ShownBox> shown;
    Answer answer = Answer::Ok;
};

// Answers a file dialog with `answer` (nothing: cancelled) and records the presets.
template <class Dialog>
class ScriptedFileDialog final : public Dialog {
public:
    std::optional<QString> ask(QWidget*, const QString& preset) override
    {
        presets.append(preset);
        return answer;
    }

    std::optional<QString> answer;
    QStringList presets;
};

// As ScriptedFileDialog, for a dialog that offers the file in several forms:
// records the form shown first; the user keeps it, or picks `formAnswer`.
class ScriptedSaveDialog final : public SaveDialog {
public:
    std::optional<QString> ask(QWidget*, const QString& preset) override
    {
        presets.append(preset);
        return answer;
    }
    void selectForm(int form) override
    {
        formsOffered.append(form);
        offered_ = form;
    }
    int selectedForm() const override { return formAnswer.value_or(offered_); }

    std::optional<QString> answer;
    QStringList presets;
    QList<int> formsOffered;
    std::optional<int> formAnswer;

private:
    int offered_ = 0;
};
using ScriptedOpenDialog = ScriptedFileDialog<OpenDialog>;

// Answers how long to improve with `answer` seconds (nothing: cancelled),
// with rest when `rest`, and records the durations and rest choices offered.
class ScriptedDuration final : public DurationQuestion {
public:
    std::optional<ImproveChoice> ask(QWidget*, const ImproveChoice& preset) override
    {
        presets.append(preset.seconds);
        restPresets.append(preset.rest);
        if (!answer)
            return std::nullopt;
        return ImproveChoice{*answer, rest};
    }

    std::optional<double> answer = 30.0;
    bool rest = false;
    QList<double> presets;
    QList<bool> restPresets;
};

// Answers which grid to take after an improvement with rest: `answer`, or the
// recommended one when there is none; cancelled when `cancel`. Records the
// choices offered and the row recommended each time.
class ScriptedRestChoice final : public RestChoiceQuestion {
public:
    std::optional<std::size_t> ask(QWidget*, const std::vector<RestChoice>& choices, std::size_t recommended) override
    {
        offered.push_back(choices);
        recommendations.push_back(recommended);
        if (cancel)
            return std::nullopt;
        return answer.value_or(recommended);
    }

    std::optional<std::size_t> answer;
    bool cancel = false;
    std::vector<std::vector<RestChoice>> offered;
    std::vector<std::size_t> recommendations;
};

// Prints at once instead of showing a preview: onto the PDF file `outputFile`
// when one is set, as the system dialog's "print to file" does. Records the
// page each printer came with.
class ScriptedPrintDialog final : public PrintDialog {
public:
    bool hasPrinter() override { return printerInstalled; }

    void exec(QWidget*, QPrinter& printer, const Paint& paint) override
    {
        pages.append(printer.pageLayout());
        if (!outputFile.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(outputFile);
        }
        paint(printer);
    }

    bool printerInstalled = true;
    QString outputFile;
    QList<QPageLayout> pages;
};

class RecordingLinkOpener final : public LinkOpener {
public:
    void open(const QUrl& url) override { opened.append(url); }

    QList<QUrl> opened;
};

// Opens the settings kept in the INI file `path`, never the user's own.
inline std::function<std::unique_ptr<QSettings>()> settingsIn(const QString& path)
{
    return [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
}

// Answers "Сохранить изменения во встрече?" with `answer` and counts the questions.
class ScriptedSaveChanges final : public SaveChangesQuestion {
public:
    Answer ask(QWidget*, const QString& meetingName) override
    {
        asked.append(meetingName);
        return answer;
    }
    Answer answer = Answer::Discard;
    QStringList asked;
};

// Answers how many heats of a report were run.
class ScriptedRacedHeats final : public RacedHeatsQuestion {
public:
    std::optional<std::int32_t> ask(QWidget*, std::int32_t heats) override
    {
        asked.append(heats);
        return answer;
    }
    std::optional<std::int32_t> answer = 0;
    QList<std::int32_t> asked;
};

// Answers "Изменить состав..." with `answer`, or through the real dialog
// filled in by `viaDialog` as a user would; records the meeting each was asked about.
class ScriptedLineup final : public LineupQuestion {
public:
    std::optional<LineupAnswer> ask(QWidget*, const Meeting& meeting) override
    {
        asked.append(meeting);
        if (!viaDialog)
            return answer;
        LineupDialog dialog(meeting);
        viaDialog(dialog);
        return dialog.answer();
    }
    std::function<void(LineupDialog&)> viaDialog;
    std::optional<LineupAnswer> answer;
    QList<Meeting> asked;
};

} // namespace tarvelon::testing
