#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "persistence/SaveData.h"

namespace pimoly {

// Holds the live save record and moves the player's progress between the application controller, the
// record and the encrypted save file. Main thread only.
//
// The file is only ever replaced whole and atomically, so a crash leaves the old file or the new one. A file
// that cannot be read at start-up is kept aside as a copy before anything replaces it, and a save that
// cannot be written leaves the old file as it was; either case is reported on stderr and the game goes on.
class SaveLoad {
  public:
    // Receives the encrypted bytes of a save with cloud upload; the game-services layer registers it.
    using CloudUpload = std::function<void(const std::vector<uint8_t>&)>;

    // The one live record; replaced whole whenever a file or a cloud copy is read.
    static inline SaveData savedGame;
    // The live record, for the counters other parts of the game change directly.
    static SaveData& data() { return savedGame; }

    // Copies the controller's progress into the record, stamps lastPlay and writes the file; with
    // isCloudUpload the same bytes also go to the cloud upload.
    static void Save(bool isCloudUpload);
    // True when a save file was found and read into the record and the controller. False when there is
    // none, and also when it cannot be read: then nothing changes and the game starts afresh.
    static bool Load();
    // Reads an encrypted record into the record and the controller; empty or unreadable data changes
    // nothing.
    static void SetData(std::span<const uint8_t> data);
    // Makes a cloud copy the save file, the live record and the controller's progress, dropping what the
    // session took from the progress it replaces (a fitted shield, the day's free bonus). A copy that does
    // not read is refused before the local file is touched; the result says whether the copy was taken.
    static bool SyncFromCloudData(std::span<const uint8_t> cloudData);

    // The persistent data folder joined with "/savedGames_En.gd".
    static std::string SavePath();
    static void SetCloudUpload(CloudUpload upload);
};

}  // namespace pimoly
