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
    <message>
        <source>Updates ready (%1)</source>
        <translation>Updates ready (%1)</translation>
    </message>
    <message>
        <source>Available updates</source>
        <translation>Available updates</translation>
    </message>
    <message>
        <source>No updates available</source>
        <translation>No updates available</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installed maps</translation>
    </message>
    <message>
        <source>No maps available</source>
        <translation>No maps available</translation>
    </message>
    <message>
        <source>There are no maps installed on your navigation system</source>
        <translation>There are no maps installed on your navigation system</translation>
    </message>
    <message>
        <source>Available maps</source>
        <translation>Available maps</translation>
    </message>
    <message>
        <source>You have already downloaded all available maps</source>
        <translation>You have already downloaded all available maps</translation>
    </message>
    <message>
        <source>Full map reset &amp; update</source>
        <translation>Full map reset &amp; update</translation>
    </message>
    <message>
        <source>Accessing information on the USB stick</source>
        <translation>Accessing information on the USB stick</translation>
    </message>
    <message>
        <source>Map updates ready to be installed on the navigation system</source>
        <translation>Map updates ready to be installed on the navigation system</translation>
    </message>
    <message>
        <source>Please do not disconnect your USB stick from the computer</source>
        <translation>Please do not disconnect your USB stick from the computer</translation>
    </message>
    <message>
        <source>To complete installation of updates, connect your USB stick to your vehicle and follow the
instructions on the display.</source>
        <translation>To complete installation of updates, connect your USB stick to your vehicle and follow the
instructions on the display.</translation>
    </message>
    <message>
        <source>%1 free of %2</source>
        <translation>%1 free of %2</translation>
    </message>
</context>
<context>
    <name>NdsMessageScreen</name>
    <message>
        <source>This is a LARGE download (%1) that will reset and update your whole map to the latest version, including all latest updates.</source>
        <translation>This is a LARGE download (%1) that will reset and update your whole map to the latest version, including all latest updates.</translation>
    </message>
    <message>
        <source>You are not connected to the internet. Please ensure you have internet access to resume your download.</source>
        <translation>You are not connected to the internet. Please ensure you have internet access to resume your download.</translation>
    </message>
    <message>
        <source>Not enough space available on the USB stick. Create some free space to continue using this application.</source>
        <translation>Not enough space available on the USB stick. Create some free space to continue using this application.</translation>
    </message>
    <message>
        <source>Full map reset &amp; update</source>
        <translation>Full map reset &amp; update</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Full map update required</source>
        <translation>Full map update required</translation>
    </message>
    <message>
        <source>%1
Downloading - %2%
%3 of %4</source>
        <translation>%1
Downloading - %2%
%3 of %4</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Connection lost</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Dismiss</translation>
    </message>
    <message>
        <source>USB stick too small</source>
        <translation>USB stick too small</translation>
    </message>
    <message>
        <source>The USB stick does not have enough memory to perform a full map reset.
Please insert a suitable USB stick to your head unit and try again.
(Update size: %1)</source>
        <translation>The USB stick does not have enough memory to perform a full map reset.
Please insert a suitable USB stick to your head unit and try again.
(Update size: %1)</translation>
    </message>
    <message>
        <source>Manage maps</source>
        <translation>Manage maps</translation>
    </message>
    <message>
        <source>USB stick full</source>
        <translation>USB stick full</translation>
    </message>
    <message>
        <source>Head unit full</source>
        <translation>Head unit full</translation>
    </message>
    <message>
        <source>Your navigation system&apos;s memory is full. You can make some space by
 removing some of the currently installed maps or updates.</source>
        <translation>Your navigation system&apos;s memory is full. You can make some space by
 removing some of the currently installed maps or updates.</translation>
    </message>
    <message>
        <source>Stop download?</source>
        <translation>Stop download?</translation>
    </message>
    <message>
        <source>This download is quite large. Are you sure you want to stop it?</source>
        <translation>This download is quite large. Are you sure you want to stop it?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Discard update?</source>
        <translation>Discard update?</translation>
    </message>
    <message>
        <source>This will discard the map update from your USB stick. You will have to download it again if you want to install the update later on.
Are you sure that you want to discard this map?</source>
        <translation>This will discard the map update from your USB stick. You will have to download it again if you want to install the update later on.
Are you sure that you want to discard this map?</translation>
    </message>
    <message>
        <source>You have unsaved changes</source>
        <translation>You have unsaved changes</translation>
    </message>
    <message>
        <source>You have unsaved changes. Closing the settings window will discard the changes.</source>
        <translation>You have unsaved changes. Closing the settings window will discard the changes.</translation>
    </message>
    <message>
        <source>Yes, discard</source>
        <translation>Yes, discard</translation>
    </message>
    <message>
        <source>No, go back</source>
        <translation>No, go back</translation>
    </message>
    <message>
        <source>Full map download failed</source>
        <translation>Full map download failed</translation>
    </message>
    <message>
        <source>Something went wrong downloading the full map. Eject and re-insert the USB stick and try downloading the full map again.</source>
        <translation>Something went wrong downloading the full map. Eject and re-insert the USB stick and try downloading the full map again.</translation>
    </message>
    <message>
        <source>Quit application</source>
        <translation>Quit application</translation>
    </message>
    <message>
        <source>The USB stick is in use. If you quit, you must connect the USB stick to your vehicle again to recover your vehicle&apos;s map information. If you click No, you return to the application.</source>
        <translation>The USB stick is in use. If you quit, you must connect the USB stick to your vehicle again to recover your vehicle&apos;s map information. If you click No, you return to the application.</translation>
    </message>
</context>
<context>
    <name>NdsPopupDialog</name>
    <message>
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Not ready</source>
        <translation>Not ready</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>See help</source>
        <translation>See help</translation>
    </message>
    <message>
        <source>Manage maps</source>
        <translation>Manage maps</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Full map download in progress</source>
        <translation>Full map download in progress</translation>
    </message>
    <message>
        <source>Connect a USB stick to your computer to use the %1. It must contain the update information from your vehicle.</source>
        <translation>Connect a USB stick to your computer to use the %1. It must contain the update information from your vehicle.</translation>
    </message>
    <message>
        <source>Checking your USB stick. Please wait. Please do not disconnect your USB stick.</source>
        <translation>Checking your USB stick. Please wait. Please do not disconnect your USB stick.</translation>
    </message>
    <message>
        <source>Connect your USB stick to your vehicle to load update information.</source>
        <translation>Connect your USB stick to your vehicle to load update information.</translation>
    </message>
    <message>
        <source>Something is wrong with the configuration file on your computer. REINSTALL TOOL?</source>
        <translation>Something is wrong with the configuration file on your computer. REINSTALL TOOL?</translation>
    </message>
    <message>
        <source>Something has gone wrong. Please connect the USB stick to your vehicle again.</source>
        <translation>Something has gone wrong. Please connect the USB stick to your vehicle again.</translation>
    </message>
    <message>
        <source>We cannot check for updates without an internet connection. Please check if your computer is connected to the internet.</source>
        <translation>We cannot check for updates without an internet connection. Please check if your computer is connected to the internet.</translation>
    </message>
    <message>
        <source>Not enough space available on the USB stick. Create some free space to continue using this application.</source>
        <translation>Not enough space available on the USB stick. Create some free space to continue using this application.</translation>
    </message>
    <message>
        <source>The USB stick has been removed while the system was still accessing it. This may have resulted in corrupted data.</source>
        <translation>The USB stick has been removed while the system was still accessing it. This may have resulted in corrupted data.</translation>
    </message>
    <message>
        <source>I understand</source>
        <translation>I understand</translation>
    </message>
    <message>
        <source>Checking for available map updates. Please do not disconnect your USB stick.</source>
        <translation>Checking for available map updates. Please do not disconnect your USB stick.</translation>
    </message>
    <message>
        <source>No maps installed</source>
        <translation>No maps installed</translation>
    </message>
    <message>
        <source>There are no maps installed on your vehicle&apos;s navigation system. Click on the link below to get maps.</source>
        <translation>There are no maps installed on your vehicle&apos;s navigation system. Click on the link below to get maps.</translation>
    </message>
    <message>
        <source>Full map update required</source>
        <translation>Full map update required</translation>
    </message>
    <message>
        <source>Update full map</source>
        <translation>Update full map</translation>
    </message>
    <message>
        <source>Updates available:</source>
        <translation>Updates available:</translation>
    </message>
    <message>
        <source>Updates ready</source>
        <translation>Updates ready</translation>
    </message>
    <message>
        <source>This USB stick already contains map updates. Please connect it to your vehicle to transfer the map updates to your navigation system.</source>
        <translation>This USB stick already contains map updates. Please connect it to your vehicle to transfer the map updates to your navigation system.</translation>
    </message>
    <message>
        <source>Your navigation system is up to date</source>
        <translation>Your navigation system is up to date</translation>
    </message>
    <message>
        <source>USB stick</source>
        <translation>USB stick</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Dismiss</translation>
    </message>
</context>
<context>
    <name>NdsPreferencesScreen</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Start %APPNAME% when the computer starts (recommended)</source>
        <translation>Start %APPNAME% when the computer starts (recommended)</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Save settings</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>Version %CURRENTVERSION%</source>
        <translation>Version %CURRENTVERSION%</translation>
    </message>
    <message>
        <source>Terms and Conditions</source>
        <translation>Terms and Conditions</translation>
    </message>
    <message>
        <source>Veltor software that fall under open source licenses</source>
        <translation>Veltor software that fall under open source licenses</translation>
    </message>
    <message>
        <source>Copyright notices applicable to the use of Veltor’s map data</source>
        <translation>Copyright notices applicable to the use of Veltor’s map data</translation>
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
    <name>TableViewMapRow</name>
    <message>
        <source>Discard</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Version %1   |   %2</source>
        <translation>Version %1   |   %2</translation>
    </message>
    <message>
        <source>State Unknown</source>
        <translation>State Unknown</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>Download complete</translation>
    </message>
    <message>
        <source>Downloading update</source>
        <translation>Downloading update</translation>
    </message>
    <message>
        <source>Pending deletion</source>
        <translation>Pending deletion</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Add map</source>
        <translation>Add map</translation>
    </message>
    <message>
        <source>Discard new map</source>
        <translation>Discard new map</translation>
    </message>
    <message>
        <source>Cancel deletion</source>
        <translation>Cancel deletion</translation>
    </message>
    <message>
        <source>Cancel update</source>
        <translation>Cancel update</translation>
    </message>
    <message>
        <source>Full map reset &amp; update - %1</source>
        <translation>Full map reset &amp; update - %1</translation>
    </message>
    <message>
        <source>Use map</source>
        <translation>Use map</translation>
    </message>
    <message>
        <source>Reset map</source>
        <translation>Reset map</translation>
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
    <message>
        <source>Mandatory Software Updates available</source>
        <translation>Mandatory Software Updates available</translation>
    </message>
    <message>
        <source>Software Updates available</source>
        <translation>Software Updates available</translation>
    </message>
    <message>
        <source>There are mandatory updates available for your application. In order for the application to continue working you must update it by visiting and downloading the latest application from the %1 portal.</source>
        <translation>There are mandatory updates available for your application. In order for the application to continue working you must update it by visiting and downloading the latest application from the %1 portal.</translation>
    </message>
    <message>
        <source>There are updates available for your application. You can update it by visiting and downloading the latest application from the %1 portal.</source>
        <translation>There are updates available for your application. You can update it by visiting and downloading the latest application from the %1 portal.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Get the latest Version of the %1 Application</source>
        <translation>New version Updates available&lt;/source&gt;
        &lt;translation&gt;New version Updates available&lt;/translation&gt;
    &lt;/message&gt;
    &lt;message&gt;
        &lt;source&gt;Get the latest Version of the %1 Application</translation>
    </message>
    <message>
        <source>Tool Update</source>
        <translation>Tool Update</translation>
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
