#include "persistence/SaveLoad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "game/GameController.h"
#include "persistence/CryptoManager.h"
#include "platform/Clock.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"
#include "platform/World.h"

namespace pimoly {

namespace {

SaveLoad::CloudUpload& CloudUploadSlot() {
    static SaveLoad::CloudUpload upload;
    return upload;
}

// A save file that could not be read at start-up and could not be copied aside then; the next write
// moves it aside before replacing it.
std::optional<std::string>& UnkeptFileSlot() {
    static std::optional<std::string> path;
    return path;
}

void Log(const std::string& line) {
    std::fprintf(stderr, "save: %s\n", line.c_str());
}

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

engine::DateTime Now() {
    if (engine::World* world = engine::World::Current()) return world->clock().Now();
    return engine::WallClock::HostNow();
}

// Closes on every path, keeping errno of the failure that matters.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            const int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_;
};

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = ErrnoText("open");
        return false;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        error = ErrnoText("stat");
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    out.clear();
    uint8_t buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText("read");
            return false;
        }
        if (n == 0) return true;
        out.insert(out.end(), buffer, buffer + n);
    }
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

// The rename is only durable once the folder itself reaches the disk.
void SyncFolderOf(const std::string& path) {
    // Made whole rather than assigned ".": GCC 12 at -O3 takes that assignment for an overlapping copy
    // (-Wrestrict, a false positive).
    const std::string parent = std::filesystem::path(path).parent_path().string();
    const std::string folder = parent.empty() ? std::string(".") : parent;
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

// A temporary file in the same folder, flushed to the disk, then renamed over the target: whoever looks
// at the target sees the old content or the new, never a part.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const std::string temp = path + ".tmp";
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        error = ErrnoText("create");
        return false;
    }
    bool ok = WriteAll(fd.get(), bytes);
    if (!ok) error = ErrnoText("write");
    if (ok && ::fsync(fd.get()) != 0) {
        error = ErrnoText("fsync");
        ok = false;
    }
    if (!fd.Close() && ok) {
        error = ErrnoText("close");
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = ErrnoText("rename");
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

// The first name beside the save file that is free, or that already holds exactly these bytes (a file
// seen at several start-ups is kept once).
std::string AsidePath(const std::string& path, const std::vector<uint8_t>* content) {
    std::string candidate = path + ".unreadable";
    for (int n = 2;; ++n) {
        if (!Exists(candidate)) return candidate;
        if (content) {
            std::vector<uint8_t> existing;
            std::string ignored;
            if (ReadWholeFile(candidate, existing, ignored) && existing == *content) return candidate;
        }
        candidate = path + ".unreadable-" + std::to_string(n);
    }
}

// source names where the bytes came from in the lines about fields that are not taken.
std::optional<SaveData> Decode(std::span<const uint8_t> bytes, const std::string& source,
                               std::string& reason) {
    auto text = CryptoManager::instance().DecryptStringFromBytes(bytes);
    if (!text) {
        reason = "cannot be decrypted (" + text.error().message + ")";
        return std::nullopt;
    }
    auto record = SaveData::FromJson(*text, [&source](std::string_view key, std::string_view why) {
        Log(source + ": " + std::string(key) + ": " + std::string(why));
    });
    if (!record) reason = "is not a save record";
    return record;
}

void CopyFromController(const GameController& controller, SaveData& record) {
    record.curGold = controller.GetMyCoin();
    record.skinType = static_cast<int32_t>(controller.curSkinType);
    record.isSoundBGMPlay = controller.isBGMSound;
    record.isSoundEffectPlay = controller.isEffectSound;
    record.bestScore = controller.bestScore();
    record.lastDailyBonus = controller.lastBonusPlayTime.ToFileTimeUtc();
    record.bestIndex = controller.bestblockIndex();

    if (controller.purchaseInfo) {
        std::vector<PurchaseInfo> list;
        for (const auto& [name, owned] : *controller.purchaseInfo) list.emplace_back(name, owned);
        // The table normally holds the four skins. Should one be missing, its default entry fills the
        // slot, so the list still has four entries and does not read back as "no list" (which would reset
        // every skin the player bought).
        for (const PurchaseInfo& skin : SaveData::DefaultPurchaseInfo()) {
            if (!controller.purchaseInfo->Contains(skin.name)) list.push_back(skin);
        }
        record.purchaseInfo = std::move(list);
    }
    if (controller.rewardInfo) {
        std::vector<RewardInfo> list;
        for (const auto& [name, state] : *controller.rewardInfo) list.emplace_back(name, state);
        record.rewardInfos = std::move(list);
    }
}

void CopyIntoController(const SaveData& record, GameController& controller) {
    using Skin = EnumExpression::PlayerSkinType;
    controller.SetMyCoin(record.curGold);
    controller.isBGMSound = record.isSoundBGMPlay;
    controller.isEffectSound = record.isSoundEffectPlay;
    // A skin number this build does not know would index past the skin tables.
    const bool knownSkin = record.skinType >= static_cast<int32_t>(Skin::Normal) &&
                           record.skinType < static_cast<int32_t>(Skin::Max);
    controller.curSkinType = knownSkin ? static_cast<Skin>(record.skinType) : Skin::Normal;
    controller.SetBestScore(record.bestScore);
    // Back to local time, the base every other time of the controller is in.
    controller.lastBonusPlayTime = engine::DateTime::FromFileTimeUtc(record.lastDailyBonus);
    controller.SetBestblockIndex(record.bestIndex);

    if (!controller.purchaseInfo) controller.purchaseInfo.emplace();
    for (const PurchaseInfo& p : *record.purchaseInfo) controller.purchaseInfo->Set(p.name, p.isPurchase);

    if (!controller.rewardInfo) controller.rewardInfo.emplace();
    if (record.rewardInfos) {
        for (const RewardInfo& r : *record.rewardInfos) controller.rewardInfo->Set(r.name, r.isRewardState);
    }
}

bool Owns(const std::vector<PurchaseInfo>& list, std::string_view name) {
    bool owned = false;
    for (const PurchaseInfo& p : list) {
        if (p.name == name) owned = p.isPurchase;  // a later entry overwrites, as in the table
    }
    return owned;
}

// Settles what the rest of the game takes for granted: the normal skin is owned and the worn skin is one
// the player owns.
void Mend(SaveData& record, const std::string& source) {
    // Missing or short lists come from old or damaged files.
    if (!record.purchaseInfo || record.purchaseInfo->size() <= 3)
        record.purchaseInfo = SaveData::DefaultPurchaseInfo();
    auto& list = *record.purchaseInfo;
    const std::string normal = LowerCaseName(EnumExpression::PlayerSkinType::Normal);
    if (!Owns(list, normal)) {
        bool named = false;
        for (PurchaseInfo& p : list) {
            if (p.name == normal) {
                p.isPurchase = true;
                named = true;
            }
        }
        if (!named) list.insert(list.begin(), PurchaseInfo(normal, true));
        Log(source + ": purchaseInfo: the normal skin is not owned there; it is owned");
    }
    const auto worn = static_cast<EnumExpression::PlayerSkinType>(record.skinType);
    if (!Owns(list, LowerCaseName(worn))) {
        Log(source + ": skinType: " + std::to_string(record.skinType) +
            " is a skin not owned, so the normal skin is worn");
        record.skinType = static_cast<int32_t>(EnumExpression::PlayerSkinType::Normal);
    }
}

void Adopt(SaveData record, const std::string& source) {
    Mend(record, source);
    SaveLoad::savedGame = std::move(record);
    if (GameController* controller = GameController::instance())
        CopyIntoController(SaveLoad::savedGame, *controller);
}

// Replaces the save file, first moving aside an unreadable file that could not be copied at start-up.
void ReplaceSaveFile(const std::string& path, std::span<const uint8_t> bytes) {
    auto& unkept = UnkeptFileSlot();
    if (unkept && *unkept == path) {
        if (Exists(path)) {
            const std::string aside = AsidePath(path, nullptr);
            if (::rename(path.c_str(), aside.c_str()) != 0) {
                Log("could not move the unreadable " + path + " aside (" + ErrnoText("rename") +
                    "); not saving over it");
                return;
            }
            SyncFolderOf(path);
            Log("the unreadable save file is now kept as " + aside);
        }
        unkept.reset();
    }
    std::string error;
    if (!WriteFileAtomically(path, bytes, error)) {
        Log("could not write " + path + " (" + error + "); the previous file is kept");
        return;
    }
    engine::KeepDataFolder();
}

}  // namespace

std::string SaveLoad::SavePath() {
    return engine::Paths::DataDir() + "/savedGames_En.gd";
}

void SaveLoad::SetCloudUpload(CloudUpload upload) {
    CloudUploadSlot() = std::move(upload);
}

void SaveLoad::Save(bool isCloudUpload) {
    if (const GameController* controller = GameController::instance())
        CopyFromController(*controller, savedGame);
    savedGame.lastPlay = Now().ToFileTimeUtc();

    auto bytes = CryptoManager::instance().EncryptStringToBytes(savedGame.ToJson());
    if (!bytes) {
        Log("could not encrypt the record (" + bytes.error().message + "); the previous file is kept");
        return;
    }
    ReplaceSaveFile(SavePath(), *bytes);
    if (isCloudUpload && CloudUploadSlot()) CloudUploadSlot()(*bytes);
}

bool SaveLoad::Load() {
    const std::string path = SavePath();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) return false;

    std::vector<uint8_t> bytes;
    std::string reason;
    bool readable = ReadWholeFile(path, bytes, reason);
    if (readable) {
        if (auto record = Decode(bytes, path, reason)) {
            if (UnkeptFileSlot() == path) UnkeptFileSlot().reset();
            Adopt(std::move(*record), path);
            return true;
        }
    } else {
        reason = "cannot be read (" + reason + ")";
    }

    // Leave the file as it is and keep a copy, so a later save cannot destroy what may still be recovered.
    std::string kept;
    if (readable) {
        const std::string aside = AsidePath(path, &bytes);
        std::string error;
        if (Exists(aside) || WriteFileAtomically(aside, bytes, error)) kept = aside;
    }
    if (!kept.empty()) {
        Log(path + " " + reason + "; starting with new progress, the file is kept as " + kept);
    } else {
        UnkeptFileSlot() = path;
        Log(path + " " + reason +
            "; starting with new progress, the file is moved aside before the next save");
    }
    return false;
}

void SaveLoad::SetData(std::span<const uint8_t> data) {
    if (data.empty()) return;
    std::string reason;
    auto record = Decode(data, "the data", reason);
    if (!record) {
        Log("the data " + reason + "; nothing changed");
        return;
    }
    Adopt(std::move(*record), "the data");
}

bool SaveLoad::SyncFromCloudData(std::span<const uint8_t> cloudData) {
    if (cloudData.empty()) return false;
    std::string reason;
    auto record = Decode(cloudData, "the cloud copy", reason);
    if (!record) {
        Log("the cloud copy " + reason + "; the local progress is kept");
        return false;
    }
    ReplaceSaveFile(SavePath(), cloudData);
    Adopt(std::move(*record), "the cloud copy");
    // The copy replaces the session's progress too, so the scene change that follows carries none of it.
    if (GameController* controller = GameController::instance()) controller->DropSessionState();
    return true;
}

}  // namespace pimoly
