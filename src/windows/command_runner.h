#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

namespace quorv {

// Runs one rule's command, one instance at a time, without a shell: the program is the first
// of the arguments, found as the system finds a program without a folder in its name.
class TCommandRunner final : public QObject {
  Q_OBJECT

public:
  // A variable added to the program's environment, over the program's own.
  using TVariable = std::pair<QString, QString>;

  explicit TCommandRunner(QObject* parent = nullptr);
  // Destroying the runner ends a command still running.
  ~TCommandRunner() override;

  // Starts `args` with `input` on its standard input (then closed) and `variables` in its
  // environment; true when begun (a program that cannot start is told by Failed, maybe within
  // this call, maybe later). While an earlier run goes on, nothing starts: the run is
  // counted (Skipped) and false returned. Empty `args` start nothing and are not counted.
  bool Run(const std::vector<std::string>& args, const QByteArray& input,
           const std::vector<TVariable>& variables);
  [[nodiscard]] bool Running() const noexcept;
  // Runs refused while a run went on, since the runner was made.
  [[nodiscard]] std::uint64_t Skipped() const noexcept { return FSkipped; }

signals:
  // A run ended: it could not start, ended with a status other than 0, or crashed; `reason`
  // says which, for the user.
  void Failed(QString reason);
  // A run ended with status 0.
  void Succeeded();

private:
  void Finished(int exitCode, QProcess::ExitStatus status);
  void ErrorOccurred(QProcess::ProcessError error);

  QProcess FProcess;
  std::uint64_t FSkipped = 0;
};

}  // namespace quorv
