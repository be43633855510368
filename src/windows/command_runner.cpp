#include "windows/command_runner.h"

#include <QFile>
#include <QProcessEnvironment>

#include "windows/window_messages.h"

namespace quorv {

TCommandRunner::TCommandRunner(QObject* parent) : QObject(parent) {
  FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
  connect(&FProcess, &QProcess::finished, this, &TCommandRunner::Finished);
  connect(&FProcess, &QProcess::errorOccurred, this, &TCommandRunner::ErrorOccurred);
}

TCommandRunner::~TCommandRunner() {
  // Told by the process's own destruction otherwise, after this part is gone.
  FProcess.disconnect(this);
}

bool TCommandRunner::Run(const std::vector<std::string>& args, const QByteArray& input,
                         const std::vector<TVariable>& variables) {
  if (args.empty()) return false;
  if (Running()) {
    ++FSkipped;
    return false;
  }
  QStringList arguments;
  for (auto arg = args.begin() + 1; arg != args.end(); ++arg) {
    arguments.append(QFile::decodeName(QByteArray::fromStdString(*arg)));
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : variables) environment.insert(name, value);
  FProcess.setProcessEnvironment(environment);
  FProcess.start(QFile::decodeName(QByteArray::fromStdString(args.front())), arguments);
  if (FProcess.state() == QProcess::NotRunning) return false;
  // Written once the program has started; a program that does not read it loses it.
  FProcess.write(input);
  FProcess.closeWriteChannel();
  return true;
}

bool TCommandRunner::Running() const noexcept { return FProcess.state() != QProcess::NotRunning; }

void TCommandRunner::Finished(int exitCode, QProcess::ExitStatus status) {
  if (status == QProcess::CrashExit) {
    emit Failed(QString::fromUtf8(KCommandCrashedMessage));
  } else if (exitCode != 0) {
    emit Failed(QString::fromUtf8(KCommandExitMessage).arg(exitCode));
  } else {
    emit Succeeded();
  }
}

void TCommandRunner::ErrorOccurred(QProcess::ProcessError error) {
  // Every other error is followed by the end of the run, told by Finished.
  if (error == QProcess::FailedToStart) {
    emit Failed(QString::fromUtf8(KCommandNotStartedMessage).arg(FProcess.errorString()));
  }
}

}  // namespace quorv
