#pragma once

#include <Lodestar/UpdatePackageWithState.h>

#include <QSharedData>

#include <vector>

// The candidates of one InstalledPackageWithState, shared between copies until one changes them.
// A copy keeps every candidate's state (copying a single candidate does not).
class LodestarCandidateList : public QSharedData
{
public:
    LodestarCandidateList() = default;
    LodestarCandidateList(const LodestarCandidateList& aOther);
    LodestarCandidateList& operator=(const LodestarCandidateList&) = delete;

    std::vector<UpdatePackageWithState> iPackages;
};
