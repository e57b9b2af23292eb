#!/usr/bin/env bash
# Checks that each shared library given exports the updater's public API and none of its inner
# parts (every exported name of the updater's namespace belongs to a class of the public headers).
set -euo pipefail
public=" BuildingBlock CatalogRequest Client ClientConfig Exception IFetchObserver IKeyProvider IUpdateObserver \
IUpdateSource IValidationObserver Log Product ProductInfo ResourceRequest SummaryRequest UpdateInfo UpdateRegion \
UpdateRegionInfo UpdateSourceBase VersionInfo "
status=0
for library in "$@"; do
  symbols="$(nm -DC --defined-only "$library")"
  for wanted in 'Veltor::Nds::Update::Client::installUpdate' 'typeinfo for Veltor::Nds::Update::Exception::SanityError'; do
    if ! grep -qF "$wanted" <<<"$symbols"; then
      echo "$library does not export $wanted"
      status=1
    fi
  done
  if grep -q 'Platform::' <<<"$symbols"; then
    echo "$library exports the ground floor's names:"
    grep 'Platform::' <<<"$symbols" | head -3
    status=1
  fi
  for name in $(grep -o 'Veltor::Nds::Update::[A-Za-z_]*' <<<"$symbols" | sort -u | sed 's/.*:://'); do
    if [[ "$public" != *" $name "* ]]; then
      echo "$library exports the inner name $name:"
      grep "Veltor::Nds::Update::$name\b" <<<"$symbols" | head -3
      status=1
    fi
  done
done
exit $status
