/*
 * Holds an operation, its type and the force-partial flag as one value, converts to and from
 * NChartfix::TUpdateAction and sorts operations into updates and deletions. The state rules rely
 * on that sorting; a default-made action is neither.
 */
#include <Lodestar/UpdateAction.h>

UpdateAction::UpdateAction()
    : operation(NChartfix::EOperationUndefined), type(NChartfix::ETypeUndefined), forcePartial(false)
{}

UpdateAction::UpdateAction(const NChartfix::TUpdateAction& aAction)
    : operation(aAction.operation), type(aAction.type), forcePartial(aAction.forcePartial)
{}

UpdateAction::UpdateAction(NChartfix::TUpdateOperation aOperation, NChartfix::TUpdateType aType,
                           bool aForcePartial)
    : operation(aOperation), type(aType), forcePartial(aForcePartial)
{}

UpdateAction::~UpdateAction() = default;

NChartfix::TUpdateAction UpdateAction::getUpdateAction() const
{
    NChartfix::TUpdateAction action;
    action.operation = operation;
    action.type = type;
    action.forcePartial = forcePartial;
    return action;
}

// Both update operations count, so a package's state does not depend on whether the update was an
// automatic one.
bool UpdateAction::isUpdateOperation() const
{
    return operation == NChartfix::EOperationAutoUpdate || operation == NChartfix::EOperationUpdate;
}

bool UpdateAction::isDeleteOperation() const
{
    return operation == NChartfix::EOperationDelete;
}

bool UpdateAction::operator==(const UpdateAction& aOther) const
{
    return operation == aOther.operation && type == aOther.type && forcePartial == aOther.forcePartial;
}
