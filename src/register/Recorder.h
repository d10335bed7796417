#pragma once

// Records transfers in the plant register as they happen. A register that
// cannot be reached, or stops answering, never holds a transfer up: the
// record waits in a queue folder of the user data folder and is sent with the
// next record that gets through, and the user is told.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "register/Database.h"
#include "register/Record.h"

namespace rq50::shell {
class SettingsStore;
}  // namespace rq50::shell

namespace rq50::plant {

class PlantRegister;

/// Opens a register by its name ("sqlite:PATH" or a postgresql:// URI);
/// RegisterError when it cannot.
using DatabaseOpener = std::function<std::unique_ptr<Database>(const std::string& name)>;

/// The register in use: `flag` (--register) when given, else the
/// environment's RQ50_REGISTER, else the setting "REGISTER", else the file
/// register.sqlite in the user data folder.
std::string RegisterName(const shell::SettingsStore* settings, const std::string& flag = {});
/// The setting "REGISTERON": records are made unless it is "0".
bool RecordingOn(const shell::SettingsStore* settings);

/// Where records wait while their register cannot be reached: a folder per
/// register in it (QueueFolderOf), and "damaged" for queue files that cannot
/// be read.
std::filesystem::path QueueFolder();
/// The folder of `queueRoot` whose records wait for the register `name`.
std::filesystem::path QueueFolderOf(const std::filesystem::path& queueRoot,
                                    const std::string& name);

/// `name` as it may be shown anywhere (notices, errors, the status bar, the
/// log): a password in it as "***" ("postgresql://rq50:***@host/db",
/// "password=***").
std::string ShownRegisterName(const std::string& name);
/// `text` with the password of the register `name`, and any "password=",
/// shown as "***".
std::string HidePassword(std::string text, const std::string& name);
/// True when `name` carries a password.
bool HasPassword(const std::string& name);
/// `name` without its password: the same register however it is reached.
std::string RegisterIdentity(const std::string& name);

/// A record's bytes and fields as one queue file, and back (nothing when
/// the file is not one). `registerIdentity` names the register it is for.
Blob QueueFileOf(const Record& record, const std::string& registerIdentity = {});
std::optional<Record> RecordOfQueueFile(const Blob& file, std::string* registerIdentity = nullptr);

/// How long a sending waits for the register's next answer: longer than a
/// statement may take, so that the register's own limit ends a statement
/// that waits for a lock, and only a register that stopped answering
/// altogether (a frozen server, a dead line) is given up here.
constexpr std::chrono::milliseconds kAnswerLimit = kStatementLimit + std::chrono::seconds(1);

class Recorder {
  public:
    /// Records into the register `registerName`; its records wait in their
    /// own folder of `queueRoot` while it cannot be reached.
    Recorder(std::string registerName, DatabaseOpener opener, std::filesystem::path queueRoot,
             std::string user, std::string host);
    ~Recorder();

    const std::string& RegisterName() const { return m_name; }
    /// Fills in user, host, time and origin where empty, puts the record in
    /// the register's queue and then sends the queue, oldest first. Returns
    /// empty when it went in, else what the user is told (the record waits
    /// in the queue, or was lost when neither could take it). Returns within
    /// kAnswerLimit of the register's last answer, however long it holds a
    /// statement.
    std::string Add(Record record);
    /// Sends the records waiting in the register's queue, in the order they
    /// were made; a queue file that cannot be read is moved to "damaged".
    /// How many are left. The sending runs on a thread of its own with a
    /// connection of its own: when the register has not answered for
    /// kAnswerLimit it is given up (RegisterError), and what it had not
    /// taken stays in the queue.
    int SendQueued();
    /// Records waiting in the register's queue.
    int Queued() const;
    /// The register's queue folder.
    const std::filesystem::path& QueuePath() const { return m_queue; }
    /// The file that keeps the chain head this computer last wrote or
    /// verified (REGISTER-HEAD beside the queue root).
    const std::filesystem::path& HeadFile() const { return m_headFile; }
    /// The user's signing key file (REGISTER-KEY beside the queue root):
    /// with a key there, the records of this user are signed.
    std::filesystem::path KeyFile() const;
    /// The account the records are made as.
    const std::string& User() const { return m_user; }
    /// Where Add's word to the user goes besides its result (the status bar,
    /// the error output).
    void SetNoticeSink(std::function<void(const std::string&)> sink) { m_notice = std::move(sink); }
    /// The register to read from (and to name instruments in), opened on
    /// first use and again when the server has ended the connection since;
    /// RegisterError when it cannot be.
    PlantRegister& Open();
    /// How a register that cannot be written is opened for reading
    /// (OpenForReading); none by default.
    void SetReadingOpener(DatabaseOpener opener) { m_readingOpener = std::move(opener); }
    /// The register to read from: Open's, else, where that fails, the
    /// register opened for reading only. RegisterError when neither opens.
    PlantRegister& OpenForReading();
    /// The register's setting REASONREQUIRED: every download, program
    /// download, rack download and restore must give a reason. Where the
    /// register cannot be reached, what it said when it last could (kept
    /// beside the chain head).
    bool ReasonRequired();

  private:
    void Tell(const std::string& notice) const;
    /// SendQueued, with `unqueued` (a record its queue could not keep) sent
    /// after the queue.
    int Send(const Record* unqueued);
    /// Queue files at the top of the queue root, from before each register
    /// had its own folder: their register is not known, so they wait.
    void NoteUnknownQueue();

    std::string m_name;
    DatabaseOpener m_opener;
    std::filesystem::path m_root;
    std::filesystem::path m_queue;
    std::filesystem::path m_headFile;
    bool m_unknownNoted = false;
    bool m_cutNoted = false;
    std::string m_user;
    std::string m_host;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<PlantRegister> m_register;
    /// Connections the server ended, and their registers (destroyed first).
    std::vector<std::unique_ptr<Database>> m_dropped;
    std::vector<std::unique_ptr<PlantRegister>> m_droppedRegisters;
    DatabaseOpener m_readingOpener;
    std::unique_ptr<Database> m_readingDb;
    std::unique_ptr<PlantRegister> m_reading;
    std::function<void(const std::string&)> m_notice;
    /// After a failure the register is not tried again for a while, so that
    /// a server that does not answer holds no transfer up each time.
    std::chrono::steady_clock::time_point m_retryAfter{};
    std::string m_lastFailure;
};

}  // namespace rq50::plant
