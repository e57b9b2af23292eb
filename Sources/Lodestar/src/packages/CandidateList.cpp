/*
 * Deep-copies a candidate list, putting back each candidate's state after the copy, because the
 * candidate's copy constructor resets it from the status.
 */
#include "packages/CandidateList.h"

LodestarCandidateList::LodestarCandidateList(const LodestarCandidateList& aOther) : QSharedData(aOther)
{
    iPackages.reserve(aOther.iPackages.size());
    for (const auto& candidate : aOther.iPackages) {
        iPackages.emplace_back(candidate);
        iPackages.back().setPackageState(candidate.getPackageState());
    }
}
