<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>LumoNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Map updates</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installed maps</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Add maps</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Connect USB stick</source>
        <translation>Connect USB stick</translation>
    </message>
    <message>
        <source>Checking data on USB stick</source>
        <translation>Checking data on USB stick</translation>
    </message>
    <message>
        <source>Connect USB to your vehicle</source>
        <translation>Connect USB to your vehicle</translation>
    </message>
    <message>
        <source>Reinstall the application</source>
        <translation>Reinstall the application</translation>
    </message>
    <message>
        <source>Can&apos;t read USB stick</source>
        <translation>Can&apos;t read USB stick</translation>
    </message>
    <message>
        <source>Please check your internet connection</source>
        <translation>Please check your internet connection</translation>
    </message>
    <message>
        <source>Can&apos;t write USB stick</source>
        <translation>Can&apos;t write USB stick</translation>
    </message>
    <message>
        <source>The USB stick was removed while the system was accessing it</source>
        <translation>The USB stick was removed while the system was accessing it</translation>
    </message>
    <message>
        <source>Checking for map updates</source>
        <translation>Checking for map updates</translation>
    </message>
    <message>
        <source>No maps installed</source>
        <translation>No maps installed</translation>
    </message>
    <message>
        <source>Full map update required</source>
        <translation>Full map update required</translation>
    </message>
    <message>
        <source>Updates available</source>
        <translation>Updates available</translation>
    </message>
    <message>
        <source>Updates ready on USB stick</source>
        <translation>Updates ready on USB stick</translation>
    </message>
    <message>
        <source>Your vehicle&apos;s navigation system is up to date</source>
        <translation>Your vehicle&apos;s navigation system is up to date</translation>
    </message>
    <message>
        <source>Downloading full map</source>
        <translation>Downloading full map</translation>
    </message>
    <message>
        <source>Open application</source>
        <translation>Open application</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>NdsFooterWidget</name>
    <message>
        <source>Navigation System</source>
        <translation>Navigation System</translation>
    </message>
    <message>
        <source>USB Stick</source>
        <translation>USB Stick</translation>
    </message>
</context>
<context>
    <name>NdsMapManagementScreen</name>
    <message>
        <source>Manage maps</source>
        <translation>Manage maps</translation>
    </message>
    <message>
        <source>Select maps to be deleted from the navigation system</source>
        <translation>Select maps to be deleted from the navigation system</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete maps</source>
        <translation>Delete maps</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Delete 1 map</source>
        <translation>Delete 1 map</translation>
    </message>
    <message>
        <source>Delete %1 maps</source>
        <translation>Delete %1 maps</translation>
    </message>
</context>
<context>
    <name>OstrandNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Map updates</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installed maps</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Add maps</translation>
    </message>
</context>
<context>
    <name>QRTNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Map updates</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installed maps</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Add maps</translation>
    </message>
</context>
<context>
    <name>ZephNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Map updates</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installed maps</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Add maps</translation>
    </message>
</context>
<context>
    <name>global</name>
    <message>
        <source>New version Updates available</source>
        <translation>New version Updates available</translation>
    </message>
</context>
<context>
    <name>string_utilities</name>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>TB</translation>
    </message>
</context>
</TS>
