// The world around the program in the end-to-end run: the sticks, the update service's signed
// mirror, the full-map service with one map, and the machine's made-up sysfs tree into which the
// sticks are plugged. The driver (run.py) starts it and talks to it over its standard streams.
//
//   geodrift_e2e_rig <folder> [--map-mib N]
//
// It writes everything below <folder>, starts both services on free ports of 127.0.0.1 and
// prints one JSON line: the ports, the services' keys, the key that checks the update files'
// signatures, the sysfs root and mount table, the sticks' folders and the served map archive.
// Then it reads commands, one a line, and answers "ok" or "error <why>":
//   plug A|B      the stick's USB device, disk and partition appear, and its mount
//   unplug A|B    they disappear again
// At the end of its input it ends, and the services with it.
#include "FakeSysfs.h"
#include "Files.h"
#include "FullMapDocuments.h"
#include "FullMapService.h"
#include "GeneralJsonBuilder.h"
#include "GeneratedStick.h"
#include "ServedMirror.h"
#include "TarArchives.h"
#include "TestKeys.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace TestSupport;

namespace {

constexpr const char* kInstalledMap = "CP-VL-ZEPH.NAM.NDS-1.0.0";
constexpr const char* kOfferedMap = "CP-VL-ZEPH.NAM.NDS-2.0.0";
// Large enough that a paced download lasts through several clicks, small enough for CI. A demo
// that wants a download to watch asks for a larger one with --map-mib.
constexpr std::uint64_t kMapBytes = 4u << 20;
constexpr std::uint64_t kLargestMapMib = 1024;

// The product of the generated set on the stick: region 1 installed with an update waiting,
// region 2 installed at the newest version, region 3 only in the catalog.
void writeStick(const std::string& stick, const GeneratedStick& generated)
{
    const std::string metaData = stick + "/VeltorNDSUpdate/meta_data";
    fs::create_directories(metaData);
    GeneralJsonBuilder().write(metaData + "/GENERAL.JSON");
    fs::copy(generated.deviceDir(), metaData + "/nds_meta_data", fs::copy_options::recursive);
    const std::string product = metaData + "/nds_meta_data/P1/PRODUCT.NDS";
    // A region the head unit lacks stays in its product database at version 0: only listed
    // regions are asked about in the catalog, and version 0 is how the engine tells them apart.
    // Its name is read together with its version's row, so version 0 has one, as in a catalog.
    if (run("sqlite3 " + shellQuote(product) +
            " 'UPDATE updateRegionTable SET versionId = 0 WHERE updateRegionId = 3;"
            " INSERT OR IGNORE INTO versionTable VALUES (0, '\\'''\\'', '\\'''\\'');"
            " UPDATE bBlockCompVersionTable SET versionId = 0 WHERE updateRegionId = 3;"
            " DELETE FROM urBuildingBlockVersionTable WHERE uri LIKE '\\''R3/%'\\'';"
            " INSERT OR IGNORE INTO versionTable VALUES (2, '\\''2016.Q2'\\'', '\\''2016-01-15 "
            "00:00:00'\\'');"
            " UPDATE updateRegionTable SET versionId = 2 WHERE updateRegionId = 2;"
            " UPDATE bBlockCompVersionTable SET versionId = 2 WHERE updateRegionId = 2;'") != 0)
        throw std::runtime_error("cannot set the regions of " + product);
    FullMapService::writeStick(stick, FullMapDocuments::Group{});
    if (run("cd " + shellQuote(stick + "/VeltorNDSUpdate") +
            " && find . -type f ! -name CHECKSUMS.MD5 -print0 | xargs -0 md5sum > CHECKSUMS.MD5") != 0)
        throw std::runtime_error("md5sum failed on " + stick);
}

struct Stick
{
    std::string port;
    std::string disk;
    std::string diskNumber;
    std::string partition;
    std::string partitionNumber;
    std::string folder;
    std::string usbDevice; // while plugged
};

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t mapBytes = kMapBytes;
    if (argc == 4 && std::string(argv[2]) == "--map-mib") {
        const std::uint64_t mib = std::strtoull(argv[3], nullptr, 10);
        mapBytes = (mib >= 1 && mib <= kLargestMapMib) ? mib << 20 : 0;
    }
    if ((argc != 2 && argc != 4) || mapBytes == 0) {
        std::cerr << "usage: geodrift_e2e_rig <folder> [--map-mib 1.." << kLargestMapMib << "]\n";
        return 2;
    }
    const std::string folder = fs::absolute(argv[1]).string();
    try {
        fs::create_directories(folder);
        const GeneratedStick generated(1, 3, 2);
        std::map<std::string, Stick> sticks = {
            {"A", {"1-1", "sdb", "8:16", "sdb1", "8:17", folder + "/media/STICK A", {}}},
            {"B", {"1-2", "sdc", "8:32", "sdc1", "8:33", folder + "/media/STICK B", {}}},
        };
        for (const auto& [name, stick] : sticks)
            writeStick(stick.folder, generated);

        const std::string archive = folder + "/map.tar";
        TarArchives::MakeMapArchive(archive, mapBytes);
        FullMapService fullMap;
        fullMap.related(kInstalledMap, {kOfferedMap});
        FullMapDocuments::Package package;
        package.unpackedSize = std::to_string(2 * mapBytes);
        fullMap.offer(package, fullMap.map("map.tar", archive), "North America");
        ServedMirror mirror(generated.mirrorDir());
        FakeSysfs sysfs(folder + "/machine");

        std::cout << "{\"updatePort\": " << mirror.server().port()
                  << ", \"fullMapPort\": " << fullMap.server().port()
                  << ", \"updateKey\": " << quoted(mirror.accessKey())
                  << ", \"fullMapKey\": " << quoted(FullMapService::kKey)
                  << ", \"publicKey\": " << quoted(TestKeys::shared().publicKeyBase64())
                  << ", \"sysRoot\": " << quoted(sysfs.sysRoot())
                  << ", \"mountInfo\": " << quoted(sysfs.mountInfo()) << ", \"archive\": " << quoted(archive)
                  << ", \"fullMapId\": " << quoted(kOfferedMap)
                  << ", \"sticks\": {\"A\": " << quoted(sticks["A"].folder)
                  << ", \"B\": " << quoted(sticks["B"].folder) << "}}" << std::endl;

        std::string line;
        while (std::getline(std::cin, line)) {
            const auto blank = line.find(' ');
            const std::string command = line.substr(0, blank);
            const auto stick =
                sticks.find(blank == std::string::npos ? std::string() : line.substr(blank + 1));
            if (stick == sticks.end() || (command != "plug" && command != "unplug")) {
                std::cout << "error unknown command" << std::endl;
                continue;
            }
            Stick& s = stick->second;
            if ((command == "plug") == !s.usbDevice.empty()) {
                std::cout << "error already " << command << "ged" << std::endl;
                continue;
            }
            if (command == "plug") {
                s.usbDevice =
                    sysfs.addUsbDevice(s.port, "0781", "5567", "4C53000123061511702" + stick->first);
                sysfs.addPartition(sysfs.addUsbDisk(s.usbDevice, 0, s.disk, s.diskNumber, true), s.partition,
                                   s.partitionNumber);
            } else {
                sysfs.removeDevice(s.usbDevice);
                s.usbDevice.clear();
            }
            std::vector<FakeSysfs::Mount> mounts;
            for (const auto& [name, other] : sticks) {
                if (!other.usbDevice.empty())
                    mounts.push_back(sysfs.mountOf(other.partition, other.folder));
            }
            sysfs.writeMounts(mounts);
            std::cout << "ok" << std::endl;
        }
    } catch (const std::exception& error) {
        std::cerr << "geodrift_e2e_rig: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
