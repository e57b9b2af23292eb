// Runs one Client call on a stick and exits, so that a crash test can kill it at any point:
//
//   zelko_crash_driver <fetch> <device> <mirror> <public key file> copy|move <call> [numbers]
//
// calls: fetch-catalog, fetch-product <to>, fetch-region <region> <to>, install-product <to>,
// install-region <region> <to>. Exit status: 0 done, 2 Exception::UpdateNotFoundError (the update
// must be fetched again), 3 another Exception, 4 anything else.
#include <Veltor/Nds/Update/Update.h>

#include "FakeKeyProvider.h"
#include "FakeUpdateSource.h"
#include "Files.h"

#include <cstdlib>
#include <iostream>
#include <string>

using namespace Veltor::Nds::Update;

namespace {

// The product of the standard test stick.
const Product kProduct(1, 2, 3);

int number(char** argv, int index)
{
    return std::atoi(argv[index]);
}

void call(const Client& client, const std::string& name, char** argv)
{
    if (name == "fetch-catalog")
        client.fetchCatalog(kProduct);
    else if (name == "fetch-product")
        client.fetchUpdate(kProduct, number(argv, 0));
    else if (name == "fetch-region")
        client.fetchUpdate(UpdateRegion(kProduct, number(argv, 0)), number(argv, 1));
    else if (name == "install-product")
        client.installUpdate(kProduct, number(argv, 0));
    else if (name == "install-region")
        client.installUpdate(UpdateRegion(kProduct, number(argv, 0)), number(argv, 1));
    else
        throw std::invalid_argument("unknown call " + name);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::cerr
            << "usage: zelko_crash_driver <fetch> <device> <mirror> <key file> copy|move <call> [numbers]\n";
        return 4;
    }
    Log::setLevel(Log::LevelError);
    try {
        TestSupport::FakeUpdateSource source(argv[3]);
        TestSupport::FakeKeyProvider keys;
        keys.publicKey = TestSupport::readFile(argv[4]);
        ClientConfig config(argv[1], argv[2], "eng", "GBR");
        config.setUpdateSource(source);
        config.setKeyProvider(keys);
        config.setMovePartialUpdates(std::string(argv[5]) == "move");
        const Client client(config);
        call(client, argv[6], argv + 7);
        return 0;
    } catch (const Exception::UpdateNotFoundError& error) {
        std::cerr << "UpdateNotFoundError: " << error.what() << "\n";
        return 2;
    } catch (const Exception& error) {
        std::cerr << "Exception: " << error.what() << "\n";
        return 3;
    } catch (const std::exception& error) {
        std::cerr << "other: " << error.what() << "\n";
        return 4;
    }
}
