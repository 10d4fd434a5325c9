/*
 * Implements the life cycle that all song entities share. Each awake path fills the attribute
 * cache before observation starts, so no report or getter sees an unfilled cache. Only an insert
 * stores defaults, and only snapshot events report attributes. Faulting stops observation.
 */
#include "model/TOVManagedObject.h"

#include "platform/data/ManagedObjectContext.h"

bool TOVManagedObject::isUndoRedoing() const {
    const platform::ManagedObjectContext* context = managedObjectContext();
    // Derived values are written whenever they are worked out, an undo's last turn included.
    return context && context->isUndoingOrRedoing() && !context->writesDerivedValues();
}

void TOVManagedObject::processPendingChanges() const {
    if (platform::ManagedObjectContext* context = managedObjectContext()) {
        context->processPendingChanges();
    }
}

bool TOVManagedObject::beginObserving() {
    // A repeated call changes nothing and answers false, so callers act only when observation
    // actually turns on or off.
    if (observeON_) {
        return false;
    }
    observeON_ = true;
    return true;
}

bool TOVManagedObject::endObserving() {
    if (!observeON_) {
        return false;
    }
    observeON_ = false;
    return true;
}

void TOVManagedObject::awakeFromInsert() {
    privateInit();
    storeInsertionDefaults();
    startObserving();
}

void TOVManagedObject::awakeFromFetch() {
    privateInit();
    startObserving();
}

void TOVManagedObject::awakeFromSnapshotEvents(unsigned) {
    privateInit();
    // Attributes are reported only when observation newly starts, so an object that stayed
    // observed through the undo is not reported a second time.
    if (startObserving()) {
        postNotificationUpdateAttribute();
    }
}

void TOVManagedObject::willTurnIntoFault() {
    stopObserving();
}
