#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "app/error_application_gui.h"
#include "app/main_form_gui.h"
#include "app/program_icon_gui.h"
#include "app/version.h"
#include "platform/errors.h"
#include "platform/path.h"
#include "widgets/file_name_text_gui.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitCannotOpen = 1;

void DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      QStringLiteral("Tavrin Ravkit: check, repair, reorganise, back up and restore Kinhold databases."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FOLDER"),
                               QStringLiteral("Database folder to open, instead of the folder used last."),
                               QStringLiteral("[FOLDER]"));
}

// --version and --help are answered before the application exists, so they
// work without a display.
bool AnswersWithoutWindow(int argc, char* argv[], int& status) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
      std::printf("ravkit %s\n", rav::kVersion);
      status = 0;
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "--help-all") == 0 ||
        std::strcmp(argv[i], "-h") == 0) {
      QCommandLineParser parser;
      DescribeCommandLine(parser);
      // Without an application the parser cannot know the program's name.
      const QString help = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("ravkit"));
      std::fputs(help.toLocal8Bit().constData(), stdout);
      status = 0;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName(QStringLiteral("ravkit"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(rav::kVersion));
  int status = 0;
  if (AnswersWithoutWindow(argc, argv, status)) return status;

  // Forms are laid out in pixels of a 96-dpi screen; Qt scales them to the
  // screen's real density, fractions included.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  rav::gui::ErrorReportingApplication app(argc, argv);
  app.setWindowIcon(rav::gui::ProgramIcon());
  app.setDesktopFileName(QStringLiteral("com.tavrin.Ravkit"));

  // Qt has taken its own options (-platform …) out of the arguments by now.
  QCommandLineParser parser;
  DescribeCommandLine(parser);
  if (!parser.parse(app.arguments()) || parser.positionalArguments().size() > 1) {
    const QString error =
        parser.errorText().isEmpty() ? QStringLiteral("Only one FOLDER can be opened") : parser.errorText();
    std::fprintf(stderr, "ravkit: %s\n", error.toLocal8Bit().constData());
    return kExitUsage;
  }

  rav::gui::TFormEnvironment environment = rav::gui::TFormEnvironment::FromProcess();
  if (!parser.positionalArguments().isEmpty()) {
    try {
      environment.openAtStart = rav::WithoutTrailingSeparators(
          rav::AbsolutePath(rav::gui::EncodeFileName(parser.positionalArguments().front())));
    } catch (const rav::FileError& e) {
      // A relative FOLDER once the working folder is gone.
      std::fprintf(stderr, "ravkit: %s\n", e.what());
      return kExitCannotOpen;
    }
  }
  rav::gui::TForm1 Form1(environment);
  app.SetErrorPrompter(&Form1.Messages());
  Form1.show();
  return app.exec();
}
