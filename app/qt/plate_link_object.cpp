/*
 * Sets the queue capacity, storing anything below 1 as 1.
 */
#include "qt/plate_link_object.h"

namespace fsqt {
void PlateLinkObject::setQueueCapacity(int n) {
    link_.queueCapacity = static_cast<std::size_t>(n < 1 ? 1 : n);
    emit settingsChanged();
}

}  // namespace fsqt
