#pragma once

// The whole public interface of the NDS database updater.
#include <Veltor/Nds/Update/BuildingBlock.h>
#include <Veltor/Nds/Update/CatalogRequest.h>
#include <Veltor/Nds/Update/Client.h>
#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/IFetchObserver.h>
#include <Veltor/Nds/Update/IKeyProvider.h>
#include <Veltor/Nds/Update/IUpdateObserver.h>
#include <Veltor/Nds/Update/IUpdateSource.h>
#include <Veltor/Nds/Update/IValidationObserver.h>
#include <Veltor/Nds/Update/Log.h>
#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/ProductInfo.h>
#include <Veltor/Nds/Update/ResourceRequest.h>
#include <Veltor/Nds/Update/SummaryRequest.h>
#include <Veltor/Nds/Update/UpdateInfo.h>
#include <Veltor/Nds/Update/UpdateRegion.h>
#include <Veltor/Nds/Update/UpdateRegionInfo.h>
#include <Veltor/Nds/Update/UpdateSourceBase.h>
#include <Veltor/Nds/Update/Version.h>
#include <Veltor/Nds/Update/VersionInfo.h>
