# Sourced by the scripts: nothing to set up yet beyond the defaults.
:
