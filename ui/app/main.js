// Host bridge script: installs the page-wide hooks before the other scripts run.
