#pragma once

#include "progress/ProgressObserver.h"
#include "verify/Signature.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Veltor::Nds::Update {

class SignatureValidator;

// Checks a batch of files (the update files of a plan) against their signatures, several at a
// time: the files are independent, and one thread hashes well below what a warm cache and the
// other cores deliver. With Verdicts::Reuse a file that passed before in its present state is
// taken from FileVerdicts without reading it; every pass of a settled file is kept there.
//
// Threads: run() is called on the operation's thread, which reports the progress to its observer
// and otherwise waits. Up to kMaxThreads threads of its own, each with a validator of its own, read
// the files; they are joined before run() returns or throws. An observer that throws
// (Exception::UpdateCancel) stops them, and its exception reaches the caller. A batch too small to
// be worth a thread is read on the operation's thread.
class ParallelValidation
{
public:
    struct File
    {
        std::string path;
        Signature signature;
        // Its share of the progress (its data size).
        uint64_t weight = 0;
    };

    enum class Verdicts
    {
        Fresh,
        Reuse,
    };

    static constexpr unsigned kMaxThreads = 4;

    ParallelValidation(const SignatureValidator& validator, Verdicts verdicts)
        : mValidator(validator), mVerdicts(verdicts)
    {}

    // For each file, in order, whether it is there and carries its signature. Progress is the
    // share of the files' weight checked, in percent, never falling. A check that throws (an
    // unsupported signature type, a failing read) stops the batch; run() then throws what the
    // first such file threw.
    std::vector<bool> run(const std::vector<File>& files, ProgressObserver& progress) const;

private:
    struct Batch;
    void runHere(Batch& batch, ProgressObserver& progress) const;
    void runOnThreads(Batch& batch, unsigned threads, ProgressObserver& progress) const;

    const SignatureValidator& mValidator;
    const Verdicts mVerdicts;
};

} // namespace Veltor::Nds::Update
