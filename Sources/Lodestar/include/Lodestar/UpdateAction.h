#pragma once

#include <Lodestar/LodestarExport.h>

#include <Chartfix/TUpdateAction.h>

// What the user chose for one package and what ACTIONS.JSON will carry for it: an operation, an
// update type and the force-partial flag. The empty action is (undefined, undefined, false).
class LODESTAR_API UpdateAction
{
public:
    UpdateAction();
    UpdateAction(const NChartfix::TUpdateAction& aAction);
    UpdateAction(NChartfix::TUpdateOperation aOperation, NChartfix::TUpdateType aType, bool aForcePartial);
    ~UpdateAction();

    NChartfix::TUpdateAction getUpdateAction() const;
    // Auto-update or update.
    bool isUpdateOperation() const;
    bool isDeleteOperation() const;

    bool operator==(const UpdateAction& aOther) const;
    bool operator!=(const UpdateAction& aOther) const { return !(*this == aOther); }

    NChartfix::TUpdateOperation operation;
    NChartfix::TUpdateType type;
    bool forcePartial;
};
