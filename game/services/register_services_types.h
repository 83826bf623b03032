// Registration of the ads, commercial-break and analytics components.
#pragma once

namespace game {

void registerServicesTypes();

} // namespace game
