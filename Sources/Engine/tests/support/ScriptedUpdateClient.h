/*
 * Answers update-cost queries in tests from scripted tables and keeps a record of them. A test
 * fills the tables first, hands the client or a copy to the code under test, and reads the record
 * afterwards. The two scripted getUpdateInfo overloads turn their arguments into a key and share
 * Lookup, which records a call before deciding its outcome, so failed and unscripted transitions
 * appear in the record too. The shared state has no lock, so a client and its copies belong on one
 * thread at a time.
 */
#pragma once

#include <Chartfix/IUpdateClient.h>

#include <Veltor/Nds/Update/ClientConfig.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ChartfixTest {

// An update client that answers getUpdateInfo from a script and records each call as
// "<key> <from>-><to>", the key being "P<product id>" or "R<region id>". Unscripted calls throw
// std::logic_error. Copies share the script and the record, so a strategy's force-partial client
// can be one.
class ScriptedUpdateClient : public NChartfix::IUpdateClient
{
public:
    ScriptedUpdateClient() : iShared(std::make_shared<TShared>()) {}

    // The answer for a transition, e.g. Answer("R1 1->3", info).
    void Answer(const std::string& aCall, const UpdateInfo& aInfo) { iShared->answers[aCall] = aInfo; }
    // The transition throws a std::runtime_error with the text.
    void Fail(const std::string& aCall, const std::string& aWhat) { iShared->failures[aCall] = aWhat; }

    // Returns a snapshot in call order, with the calls made through copies included. Later calls
    // do not show in a vector taken earlier.
    std::vector<std::string> Calls() const { return iShared->calls; }

    void getUpdateInfo(const UpdateRegion& aRegion, int32_t aFromVersion, int32_t aToVersion,
                       UpdateInfo& aInfo) override
    {
        // Region 1 from 1 to 3 gives "R1 1->3"; the letter keeps region 3 and product 3 apart.
        // When Lookup throws, aInfo keeps its old value, as the assignment never happens.
        aInfo = Lookup("R" + std::to_string(aRegion.getId()), aFromVersion, aToVersion);
    }
    void getUpdateInfo(const Product& aProduct, int32_t aFromVersion, int32_t aToVersion,
                       UpdateInfo& aInfo) override
    {
        aInfo = Lookup("P" + std::to_string(aProduct.getProductId()), aFromVersion, aToVersion);
    }
    // The reference points into the shared state and stays valid while one client of the group is
    // alive.
    const Veltor::Nds::Update::ClientConfig& getConfig() const override { return iShared->config; }

    void getInstalledProducts(std::list<ProductInfo>&) override { Unscripted(); }
    void getInstalledUpdateRegions(const Product&, std::list<UpdateRegionInfo>&) override { Unscripted(); }
    void fetchCatalog(const Product&) override { Unscripted(); }
    void fetchUpdate(const UpdateRegion&, int32_t, int32_t) override { Unscripted(); }
    void fetchUpdate(const UpdateRegion&, int32_t) override { Unscripted(); }
    void fetchUpdate(const Product&, int32_t, bool) override { Unscripted(); }
    void fetchUpdate(const Product&, int32_t, int32_t) override { Unscripted(); }
    void deleteUpdate(const UpdateRegion&, int32_t, int32_t) override { Unscripted(); }
    void deleteUpdate(const Product&, int32_t, int32_t) override { Unscripted(); }
    void deleteUpdate(const UpdateRegion&, int32_t) override { Unscripted(); }
    void deleteUpdate(const Product&, int32_t, bool) override { Unscripted(); }
    void getAvailableVersions(const UpdateRegion&, std::list<VersionInfo>&) override { Unscripted(); }
    void getAvailableVersions(const Product&, std::list<VersionInfo>&) override { Unscripted(); }
    // This overload and the next carry one version instead of two, so no "from->to" key can be
    // formed for them.
    void getUpdateInfo(const UpdateRegion&, int32_t, UpdateInfo&) override { Unscripted(); }
    void getUpdateInfo(const Product&, int32_t, bool, UpdateInfo&) override { Unscripted(); }
    void installUpdate(const UpdateRegion&, int32_t) override { Unscripted(); }
    void installUpdate(const Product&, int32_t, bool) override { Unscripted(); }
    void trimCatalog(const Product&) override { Unscripted(); }

private:
    struct TShared
    {
        std::map<std::string, UpdateInfo> answers;
        std::map<std::string, std::string> failures;
        std::vector<std::string> calls;
        Veltor::Nds::Update::ClientConfig config{"/stick/fetch", "/stick/map", "eng", "GBR"};
    };

    UpdateInfo Lookup(const std::string& aKey, int32_t aFrom, int32_t aTo)
    {
        const std::string call = aKey + " " + std::to_string(aFrom) + "->" + std::to_string(aTo);
        // Recorded ahead of both searches: a test can check that a transition was asked for even
        // when it threw.
        iShared->calls.push_back(call);
        // Failures are searched first, so a transition with both a failure and an answer throws.
        const auto failure = iShared->failures.find(call);
        if (failure != iShared->failures.end())
            throw std::runtime_error(failure->second);
        const auto answer = iShared->answers.find(call);
        // An exact match is needed: an answer for "R1 1->3" does not serve "R1 1->2". The error
        // type differs from that of a scripted failure, so code that catches std::runtime_error
        // does not swallow a gap in the script.
        if (answer == iShared->answers.end())
            throw std::logic_error("not scripted: " + call);
        return answer->second;
    }

    [[noreturn]] static void Unscripted() { throw std::logic_error("not scripted"); }

    std::shared_ptr<TShared> iShared;
};

} // namespace ChartfixTest
