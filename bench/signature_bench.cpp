// SignatureValidator::validate against `openssl dgst -sha256 -verify` on one 512 MiB file (the
// standard tool at its strongest: it hashes with the processor's SHA instructions).
// Usage: signature_bench [size in MiB, default 512] [runs, default 3]
#include "verify/SignatureValidator.h"

#include "Files.h"
#include "TempDir.h"
#include "TestKeys.h"

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace Veltor::Nds::Update;
using BenchTiming::bestSeconds;
using BenchTiming::check;
using TestSupport::shellQuote;

namespace {

// Peak for the process so far, not the current use. Linux gives ru_maxrss in KiB, and RUSAGE_SELF
// leaves out child processes, so what the openssl commands use is not counted.
long maxResidentKiB()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchTiming::run([&] {
        const size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
        const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

        TestSupport::TempDir dir;
        const std::string data = dir.file("data.bin");
        // The shift turns MiB into bytes: 512 << 20 is 536870912.
        TestSupport::writePseudoRandomFile(data, mebibytes << 20);

        const TestSupport::TestKeys keys(dir.path());
        const std::string pem = dir.file("pub.pem");
        const std::string sig = dir.file("sig.bin");
        const Signature signature{2, keys.sign(data, 2)};
        // The validator takes the signature as Base64 text, while openssl reads raw bytes from a
        // file, hence the decoding.
        TestSupport::writeFile(sig, decodeBase64(signature.text));
        // The PEM is derived from the same private key that signed the data, so both sides verify
        // one signature with one key pair.
        check(TestSupport::run("openssl pkey -in " + shellQuote(keys.privateKeyPath()) + " -pubout -out " +
                               shellQuote(pem)) == 0,
              "writing pub.pem");
        // Only the printed verdict is thrown away; the exit status still tells whether the
        // signature matched.
        const std::string verify = "openssl dgst -sha256 -verify " + shellQuote(pem) + " -signature " +
                                   shellQuote(sig) + " " + shellQuote(data) + " >/dev/null";

        const SignatureValidator validator(keys.publicKeyBase64());
        check(validator.validate(data, signature), "our validation");   // also warms the cache
        check(TestSupport::run(verify) == 0, "openssl's verification"); // and the same for openssl

        // The validator was built beforehand, so its construction is not in this time, whereas
        // each openssl run below includes starting the process.
        const double ours =
            bestSeconds(runs, [&] { check(validator.validate(data, signature), "our validation"); });
        const double theirs =
            bestSeconds(runs, [&] { check(TestSupport::run(verify) == 0, "openssl's verification"); });

        const double size = static_cast<double>(mebibytes);
        std::printf("file: %zu MiB, best of %d runs, warm cache\n", mebibytes, runs);
        std::printf("SignatureValidator::validate : %8.3f s  (%7.1f MiB/s)\n", ours, size / ours);
        std::printf("openssl dgst -sha256 -verify : %8.3f s  (%7.1f MiB/s)\n", theirs, size / theirs);
        // Below 1 means the validator was faster: 0.5 s against 1.0 s prints 0.50.
        std::printf("ratio ours/openssl           : %8.2f\n", ours / theirs);
        std::printf("peak resident set, whole run : %ld KiB\n", maxResidentKiB());
    });
}
